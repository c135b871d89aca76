// The one catch-all of the module's exports and of its objects' methods that
// call code which may throw: no exception crosses the binary interface.
#pragma once

#include "platform/errors.h"

namespace kestrune {

// The result of work, or E_CAUGHT_EXCEPTION for any exception it raised.
template <class Work>
HRESULT ResultAcrossTheAbi(Work&& work) noexcept {
  try {
    return work();
  } catch (...) {
    return E_CAUGHT_EXCEPTION;
  }
}

}  // namespace kestrune
