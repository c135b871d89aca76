// Byte buffers in and out of byte-array VARIANTs (VT_ARRAY | VT_UI1, one
// dimension, lower bound 0).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/automation.h"
#include "platform/ole_string.h"
#include "platform/unique_resource.h"

namespace kestrune {

// A block from the COM task allocator.
using TaskMemBytes = UniqueResource<BYTE[], CoTaskMemFree>;

// The bytes that the array's data holds: its elements over all dimensions
// times the element size; saturates instead of wrapping.
std::uint64_t BytesHeld(const SAFEARRAY& array);

// The array that variant holds directly (VT_ARRAY without VT_BYREF), or null.
SAFEARRAY* ArrayHeldBy(const VARIANT& variant);

// The bytes a reader takes from the array, whose data is reached at data: as
// many as dimension 1 has elements by its bounds, at most BytesHeld. 0
// without data, or when those bounds cannot be read or count no element.
std::int64_t BytesTaken(SAFEARRAY& array, const void* data);

// Stores count bytes as a new byte array in variant, whose former value is
// not released. 1 (S_FALSE) when bytes were stored, 0 for count 0 (an empty
// array), E_FAIL when the array could not be created or reached, or for a
// negative count or null bytes with a positive count (no array then).
HRESULT BytesToVariant(const BYTE* bytes, std::int32_t count, VARIANT* variant);

// Writes the bytes of a new array to its data.
using ByteWriter = std::function<void(BYTE* data)>;

// BytesToVariant with count bytes that write puts in the new array's data,
// called only for a positive count (so never on failure).
HRESULT WriteByteArray(std::int32_t count, const ByteWriter& write, VARIANT* variant);

// Stores count bytes as a byte array in a VARIANT as WriteByteArray does:
// WriteByteArray itself, or a stand-in that a test gives an engine.
using ByteArrayStore = std::function<HRESULT(std::int32_t count, const ByteWriter& write, VARIANT* variant)>;

// Stores bytes through store into a VARIANT of its own and hands it to *out
// only on success (the former value of *out is not released): store's
// result. E_FAIL, *out untouched, for more bytes than a signed 32-bit count
// holds; a null out raises HResultException(E_POINTER) after that check.
HRESULT StoreByteString(const ByteString& bytes, VARIANT* out, const ByteArrayStore& store = WriteByteArray);

// A copy of the bytes of the array that variant holds directly, from the
// task allocator: BytesTaken of them. Null (count not written) for anything
// else, a null array or count, no bytes taken, or more than a signed 32-bit
// count holds. The array's lock count is the same afterwards.
TaskMemBytes VariantToBytes(const VARIANT& variant, std::int32_t* count);

}  // namespace kestrune
