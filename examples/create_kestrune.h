// Creating the component the way a host on each platform does: by ProgID
// through the COM runtime on Windows, through the class factory that
// libkestrune64.so exports on Linux, which the host links.
#pragma once

#include "platform/com_ptr.h"
#include "kestrune.h"

namespace kestrune::example {

// A new object in kestrune, or the HRESULT of the step that failed. On
// Windows the calling thread must be in a COM apartment.
HRESULT CreateKestrune(ComPtr<IKestrune>& kestrune);

}  // namespace kestrune::example
