// The caller's inputs as the engine takes them, checked first: a null
// pointer with a non-zero size is E_POINTER; a text that is not UTF-8, holds
// a NUL byte, or is too long for a BSTR, and bytes too many for a byte
// array, are E_INVALIDARG.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bindings/c/session.h"
#include "platform/automation_holders.h"

namespace kestrune::capi {

Outcome TextArgument(const char* text, std::size_t size, UniqueBstr& out);
Outcome BytesArgument(const std::uint8_t* bytes, std::size_t size, std::int32_t& count);

}  // namespace kestrune::capi
