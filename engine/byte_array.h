// Byte buffers in and out of byte-array VARIANTs (VT_ARRAY | VT_UI1, one
// dimension, lower bound 0).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/automation.h"

namespace kestrune {

struct TaskMemDeleter {
  void operator()(void* block) const noexcept { CoTaskMemFree(block); }
};
// A block from the COM task allocator.
using TaskMemBytes = std::unique_ptr<BYTE[], TaskMemDeleter>;

// Stores count bytes as a new byte array in variant, whose former value is
// not released. 1 (S_FALSE) when bytes were stored, 0 for count 0, E_FAIL
// when the array could not be created or reached.
HRESULT BytesToVariant(const BYTE* bytes, std::int32_t count, VARIANT* variant);

// A copy of the bytes of the array that variant holds directly; null (count
// not written) for anything else or an empty array. Takes at most the bytes
// the array holds.
TaskMemBytes VariantToBytes(const VARIANT& variant, std::int32_t* count);

}  // namespace kestrune
