// What an operation hands the caller: buffers from the task allocator
// (kestrune_free gives them back), stored only once the operation succeeded.
// Each throws CAtlException(E_OUTOFMEMORY) when no buffer can be had.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/byte_array.h"
#include "platform/automation.h"

namespace kestrune::capi {

// A NUL-terminated copy of utf8.
TaskMemBytes CopyText(std::string_view utf8);
// A copy of a byte-array VARIANT's bytes, and their count; null with 0 for
// an empty VARIANT or array.
TaskMemBytes CopyBytes(const VARIANT& array, std::size_t& size);

template <class T>
void Give(TaskMemBytes bytes, T** out) {
  *out = reinterpret_cast<T*>(bytes.release());
}

}  // namespace kestrune::capi
