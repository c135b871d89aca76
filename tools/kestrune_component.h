// The component, reached the way a client reaches it: on Linux the class
// factory of libkestrune64.so; on Windows the registered class by ProgID,
// or, when it is not registered, the class factory of the Kestrune64.dll
// beside the program.
#pragma once

#include "kestrune.h"
#include "platform/com_ptr.h"

namespace kestrune::cli {

// A new instance with an engine of its own; throws CliError(kInternal).
ComPtr<IKestrune> CreateKestrune();

// Throws CliError(kInternal) naming step when hr is a failure.
void CheckCreation(HRESULT hr, const char* step);

}  // namespace kestrune::cli
