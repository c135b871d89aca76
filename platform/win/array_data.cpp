#include "platform/array_data.h"

namespace kestrune::platform {

// The descriptor SafeArrayCreate(VT_UI1, 1, ...) makes, before it allocates
// (and zeroes) the data.
SAFEARRAY* AdoptByteArrayData(ArrayData& data, std::uint32_t count) noexcept {
  SAFEARRAY* array = nullptr;
  if (data == nullptr || FAILED(SafeArrayAllocDescriptorEx(VT_UI1, 1, &array))) return nullptr;
  array->rgsabound[0] = {count, 0};
  array->pvData = data.release();
  return array;
}

}  // namespace kestrune::platform
