#include "engine/byte_array.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/automation_holders.h"
#include "platform/errors.h"

namespace kestrune {
namespace {

constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();

}  // namespace

std::uint64_t BytesHeld(const SAFEARRAY& array) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t total = array.cbElements;
  if (array.cDims == 0) return 0;
  for (USHORT i = 0; i < array.cDims; ++i) {
    const std::uint64_t elements = array.rgsabound[i].cElements;
    if (elements == 0) return 0;
    total = total > kMax / elements ? kMax : total * elements;
  }
  return total;
}

SAFEARRAY* ArrayHeldBy(const VARIANT& variant) {
  const bool direct = (variant.vt & VT_ARRAY) != 0 && (variant.vt & VT_BYREF) == 0;
  return direct ? variant.parray : nullptr;
}

std::int64_t BytesTaken(SAFEARRAY& array, const void* data) {
  if (data == nullptr) return 0;
  LONG lower = 0, upper = 0;
  if (FAILED(SafeArrayGetLBound(&array, 1, &lower)) || FAILED(SafeArrayGetUBound(&array, 1, &upper))) return 0;
  const std::int64_t elements = std::int64_t{upper} - lower + 1;
  if (elements <= 0) return 0;
  // Bounds of 32 bits count fewer than 2^32 elements, so the result fits.
  return static_cast<std::int64_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(elements), BytesHeld(array)));
}

HRESULT WriteByteArray(std::int32_t count, const ByteWriter& write, VARIANT* variant) {
  if (variant == nullptr) return E_FAIL;
  // 1. The former value is not released.
  variant->vt = VT_ARRAY | VT_UI1;
  variant->parray = nullptr;
  // 2. A one-dimensional byte array of count elements, lower bound 0.
  if (count < 0) return E_FAIL;
  SAFEARRAYBOUND bound{static_cast<ULONG>(count), 0};
  variant->parray = SafeArrayCreate(VT_UI1, 1, &bound);
  if (variant->parray == nullptr) return E_FAIL;
  // 3. Reach the data; the access is given back on every path.
  SafeArrayDataAccess access(variant->parray);
  if (!access.Ok()) return E_FAIL;
  // 4. An empty byte array.
  if (count == 0) return 0;
  // 5. The bytes in their order.
  write(access.Data());
  return S_FALSE;
}

HRESULT BytesToVariant(const BYTE* bytes, std::int32_t count, VARIANT* variant) {
  if (variant != nullptr && count > 0 && bytes == nullptr) {
    variant->vt = VT_ARRAY | VT_UI1;
    variant->parray = nullptr;
    return E_FAIL;
  }
  return WriteByteArray(
      count, [bytes, count](BYTE* data) { std::memcpy(data, bytes, static_cast<std::size_t>(count)); }, variant);
}

HRESULT StoreByteString(const ByteString& bytes, VARIANT* out, const ByteArrayStore& store) {
  if (bytes.size() > static_cast<std::uint64_t>(kMaxCount)) return E_FAIL;
  VARIANT& target = *Required(out);
  ScopedVariant stored;
  const HRESULT hr = store(
      static_cast<std::int32_t>(bytes.size()), [&bytes](BYTE* data) { std::memcpy(data, bytes.data(), bytes.size()); },
      stored.Get());
  if (FAILED(hr)) return hr;
  target = stored.Release();
  return hr;
}

TaskMemBytes VariantToBytes(const VARIANT& variant, std::int32_t* count) {
  if (count == nullptr) return nullptr;
  // 1. Only a SAFEARRAY held directly.
  SAFEARRAY* array = ArrayHeldBy(variant);
  if (array == nullptr) return nullptr;
  // 2. Reach the data; the access is given back on every path.
  SafeArrayDataAccess access(array);
  if (!access.Ok()) return nullptr;
  // 3. The bytes taken, which must be a positive signed 32-bit count.
  const std::int64_t n = BytesTaken(*array, access.Data());
  if (n <= 0 || n > kMaxCount) return nullptr;
  // 4. A block from the task allocator.
  TaskMemBytes copy(static_cast<BYTE*>(CoTaskMemAlloc(static_cast<SIZE_T>(n))));
  if (!copy) return nullptr;
  // 5. The first n bytes of the data.
  std::memcpy(copy.get(), access.Data(), static_cast<std::size_t>(n));
  *count = static_cast<std::int32_t>(n);
  return copy;
}

}  // namespace kestrune
