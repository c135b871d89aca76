// A byte-array store for an engine whose builders are to fail storing.
#pragma once

#include <cstdint>

#include "engine/byte_array.h"

namespace kestrune::test {

// The first `succeeding` stores work; every later one fails with E_FAIL.
inline ByteArrayStore FailingByteArrayStore(int succeeding) {
  return [remaining = succeeding](std::int32_t count, const ByteWriter& write, VARIANT* out) mutable {
    if (remaining == 0) return E_FAIL;
    --remaining;
    return WriteByteArray(count, write, out);
  };
}

}  // namespace kestrune::test
