#include "packages/supply_data_payload.h"

#include <algorithm>
#include <cstring>

#include "engine/byte_array.h"
#include "platform/automation_holders.h"

namespace kestrune::packages {
namespace {

SAFEARRAY* ArrayOf(const VARIANT& payload) {
  const bool direct = (payload.vt & VT_ARRAY) != 0 && (payload.vt & VT_BYREF) == 0;
  return direct ? payload.parray : nullptr;
}

// Elements of dimension dim, or -1 when its bounds cannot be read.
std::int64_t ElementsOf(SAFEARRAY* array, UINT dim) {
  LONG lower = 0, upper = 0;
  if (FAILED(SafeArrayGetLBound(array, dim, &lower)) || FAILED(SafeArrayGetUBound(array, dim, &upper))) return -1;
  return std::int64_t{upper} - lower + 1;
}

// The caller's own array fits the hand-back in place: a one-dimensional
// byte array with lower bound 0.
bool IsPlainByteArray(const VARIANT& payload) {
  SAFEARRAY* array = ArrayOf(payload);
  LONG lower = -1;
  return payload.vt == (VT_ARRAY | VT_UI1) && array != nullptr && SafeArrayGetDim(array) == 1 &&
         SafeArrayGetElemsize(array) == 1 && SUCCEEDED(SafeArrayGetLBound(array, 1, &lower)) && lower == 0;
}

// Moves the remainder to the front of the caller's array and shrinks the
// array to it. On failure the array holds its former bytes again.
bool ShrinkToRemainder(SAFEARRAY* array, std::int32_t sent, std::int32_t rest, const BYTE* sentBytes) {
  {
    SafeArrayDataAccess access(array);
    if (!access.Ok() || access.Data() == nullptr) return false;
    std::memmove(access.Data(), access.Data() + sent, static_cast<std::size_t>(rest));
  }
  SAFEARRAYBOUND bound{static_cast<ULONG>(rest), 0};
  if (SUCCEEDED(SafeArrayRedim(array, &bound))) return true;
  SafeArrayDataAccess access(array);
  if (access.Ok() && access.Data() != nullptr) {
    std::memmove(access.Data() + sent, access.Data(), static_cast<std::size_t>(rest));
    std::memcpy(access.Data(), sentBytes, static_cast<std::size_t>(sent));
  }
  return false;
}

// Replaces payload with a new byte array from store holding the remainder.
HRESULT ReplaceWithRemainder(const ByteArrayStore& store, VARIANT& payload, std::int32_t sent, std::int32_t rest) {
  ScopedVariant remainder;
  {
    SafeArrayDataAccess access(ArrayOf(payload));
    if (!access.Ok() || access.Data() == nullptr) return E_FAIL;
    const HRESULT hr = store(access.Data() + sent, rest, remainder.Get());
    if (FAILED(hr)) return hr;
  }
  const HRESULT hr = VariantClear(&payload);
  if (FAILED(hr)) return hr;
  payload = remainder.Release();
  return S_OK;
}

}  // namespace

PayloadExtent MeasurePayload(const VARIANT& payload) {
  PayloadExtent extent;
  SAFEARRAY* array = ArrayOf(payload);
  if (array == nullptr) return extent;
  extent.locked = array->cLocks > 0;
  SafeArrayDataAccess access(array);
  if (!access.Ok() || access.Data() == nullptr) return extent;
  const std::int64_t elements = ElementsOf(array, 1);
  // Past 2^32 bytes the exact figure no longer matters: counts are 32-bit.
  const auto held = static_cast<std::int64_t>(std::min<std::uint64_t>(BytesHeld(*array), std::uint64_t{1} << 32));
  if (elements > 0) extent.size = std::min(elements, held);
  return extent;
}

HRESULT CopyPayloadFront(const VARIANT& payload, std::int32_t count, BYTE* destination) {
  if (count == 0) return S_OK;
  SafeArrayDataAccess access(ArrayOf(payload));
  if (!access.Ok() || access.Data() == nullptr) return E_FAIL;
  std::memcpy(destination, access.Data(), static_cast<std::size_t>(count));
  return S_OK;
}

HRESULT KeepRemainder(const ByteArrayStore& store, VARIANT& payload, std::int32_t size, std::int32_t sent,
                      const BYTE* sentBytes) {
  if (size <= sent) return VariantClear(&payload);
  const std::int32_t rest = size - sent;
  if (IsPlainByteArray(payload) && ShrinkToRemainder(payload.parray, sent, rest, sentBytes)) return S_OK;
  return ReplaceWithRemainder(store, payload, sent, rest);
}

}  // namespace kestrune::packages
