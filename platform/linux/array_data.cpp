#include "platform/array_data.h"

namespace kestrune::platform {

// The stand-ins make a descriptor only with its data: an empty array's
// block gives way to data's.
SAFEARRAY* AdoptByteArrayData(ArrayData& data, std::uint32_t count) noexcept {
  SAFEARRAYBOUND none{0, 0};
  SAFEARRAY* array = data == nullptr ? nullptr : SafeArrayCreate(VT_UI1, 1, &none);
  if (array == nullptr) return nullptr;
  CoTaskMemFree(array->pvData);
  array->rgsabound[0] = {count, 0};
  array->pvData = data.release();
  return array;
}

}  // namespace kestrune::platform
