// Bytes in and out of the component's byte-array VARIANTs.
#pragma once

#include <string_view>

#include "platform/automation_holders.h"
#include "platform/ole_string.h"

namespace kestrune::cli {

// A copy of the bytes of a byte-array VARIANT; empty for VT_EMPTY or an empty
// array; throws std::bad_alloc when the copy finds no memory.
ByteString ByteArrayCopy(const VARIANT& variant);

// Stores bytes in variant as a byte array, or leaves it VT_EMPTY for none;
// throws CliError(kInternal) when the array cannot be made.
void StoreBytes(std::string_view bytes, ScopedVariant& variant);

}  // namespace kestrune::cli
