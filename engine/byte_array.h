// Byte buffers in and out of byte-array VARIANTs (VT_ARRAY | VT_UI1, one
// dimension, lower bound 0).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/automation.h"

namespace kestrune {

struct TaskMemDeleter {
  void operator()(void* block) const noexcept { CoTaskMemFree(block); }
};
// A block from the COM task allocator.
using TaskMemBytes = std::unique_ptr<BYTE[], TaskMemDeleter>;

// The bytes that the array's data holds: its elements over all dimensions
// times the element size; saturates instead of wrapping.
std::uint64_t BytesHeld(const SAFEARRAY& array);

// Stores count bytes as a new byte array in variant, whose former value is
// not released. 1 (S_FALSE) when bytes were stored, 0 for count 0 (an empty
// array), E_FAIL when the array could not be created or reached, or for a
// negative count or null bytes with a positive count (no array then).
HRESULT BytesToVariant(const BYTE* bytes, std::int32_t count, VARIANT* variant);

// Stores count bytes as a byte array in a VARIANT as BytesToVariant does:
// BytesToVariant itself, or a stand-in that a test gives an engine.
using ByteArrayStore = std::function<HRESULT(const BYTE* bytes, std::int32_t count, VARIANT* variant)>;

// A copy of the bytes of the array that variant holds directly, from the
// task allocator; null (count not written) for anything else, a null array
// or count, an empty array, or a count from the bounds of dimension 1 that is
// negative or does not fit 32 bits. Takes at most the bytes the array holds
// (its elements over all dimensions times the element size). The array's
// lock count is the same afterwards.
TaskMemBytes VariantToBytes(const VARIANT& variant, std::int32_t* count);

}  // namespace kestrune
