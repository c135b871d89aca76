// The component, reached the way a client reaches it: the class factory
// from DllGetClassObject, then CreateInstance for IKestrune.
#pragma once

#include "kestrune.h"
#include "platform/com_ptr.h"

namespace kestrune::cli {

// A new instance with an engine of its own; throws CliError(kInternal).
ComPtr<IKestrune> CreateKestrune();

}  // namespace kestrune::cli
