// The payload of a SupplyData call, read where it lies in the caller's
// VARIANT, and what is handed back in it once a package has been built.
#pragma once

#include <cstdint>

#include "engine/byte_array.h"
#include "platform/automation.h"

namespace kestrune::packages {

struct PayloadExtent {
  // BytesTaken (engine/byte_array.h) of the array, the bytes VariantToBytes
  // takes, here also beyond a signed 32-bit count so that the builder can
  // refuse them; 0 for a VARIANT that holds no array directly.
  std::int64_t size = 0;
  // The array is locked, so it can be neither resized nor released.
  bool locked = false;
};
PayloadExtent MeasurePayload(const VARIANT& payload);

// Leaves in payload the bytes after the first `sent` of its `size` bytes, or
// VT_EMPTY when none remain. sentBytes is a copy of those first bytes, used
// to put them back should the caller's array not shrink; a new array for the
// remainder comes from store. On failure payload holds what it held before.
HRESULT KeepRemainder(const ByteArrayStore& store, VARIANT& payload, std::int32_t size, std::int32_t sent,
                      const BYTE* sentBytes);

}  // namespace kestrune::packages
