// Byte arrays whose data a call fills whole before handing them on: the
// block comes from the allocator that SafeArrayDestroy frees an array's
// data with, without the zeroing pass SafeArrayCreate gives it.
#pragma once

#include <cstdint>

#include "platform/automation.h"
#include "platform/unique_resource.h"

namespace kestrune::platform {

using ArrayData = UniqueResource<BYTE[], CoTaskMemFree>;

// count bytes, uninitialised; null when memory runs out.
inline ArrayData AllocateArrayData(std::uint32_t count) noexcept {
  return ArrayData(static_cast<BYTE*>(CoTaskMemAlloc(count)));
}

// A one-dimensional byte array of count elements, lower bound 0, described
// as SafeArrayCreate describes one, whose data is data's block (at least
// count bytes), which it takes. Null, data kept, when no descriptor is made.
SAFEARRAY* AdoptByteArrayData(ArrayData& data, std::uint32_t count) noexcept;

}  // namespace kestrune::platform
