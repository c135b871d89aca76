#include "packages/supply_data_payload.h"

#include <cstring>

#include "engine/byte_array.h"
#include "platform/automation_holders.h"

namespace kestrune::packages {
namespace {

// The caller's own array fits the hand-back in place: a one-dimensional
// byte array with lower bound 0.
bool IsPlainByteArray(const VARIANT& payload) {
  SAFEARRAY* array = ArrayHeldBy(payload);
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
    SafeArrayDataAccess access(ArrayHeldBy(payload));
    if (!access.Ok() || access.Data() == nullptr) return E_FAIL;
    const BYTE* const from = access.Data() + sent;
    const HRESULT hr = store(
        rest, [from, rest](BYTE* data) { std::memcpy(data, from, static_cast<std::size_t>(rest)); }, remainder.Get());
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
  SAFEARRAY* array = ArrayHeldBy(payload);
  if (array == nullptr) return extent;
  extent.locked = array->cLocks > 0;
  SafeArrayDataAccess access(array);
  if (access.Ok()) extent.size = BytesTaken(*array, access.Data());
  return extent;
}

HRESULT KeepRemainder(const ByteArrayStore& store, VARIANT& payload, std::int32_t size, std::int32_t sent,
                      const BYTE* sentBytes) {
  if (size <= sent) return VariantClear(&payload);
  const std::int32_t rest = size - sent;
  if (IsPlainByteArray(payload) && ShrinkToRemainder(payload.parray, sent, rest, sentBytes)) return S_OK;
  return ReplaceWithRemainder(store, payload, sent, rest);
}

}  // namespace kestrune::packages
