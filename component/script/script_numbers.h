// Numbers as scripts pass them: any integer or floating type, a decimal
// text, or any of these by reference; a whole value in range or a clear
// ScriptError(E_INVALIDARG) that names the argument and what it got.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/automation.h"

namespace kestrune {

// The whole number value holds, from min to max; name is the argument's
// name in the error ("TaskId", "Data element 3").
std::int64_t ScriptWholeNumber(const VARIANT& value, std::string_view name, std::int64_t min, std::int64_t max);

// The whole number value holds, or none; no range is applied.
std::optional<std::int64_t> ScriptWholeValue(const VARIANT& value);

// 0 to 4294967295.
ULONG ScriptUnsigned32(const VARIANT& value, std::string_view name);

// The value with any VT_BYREF | VT_VARIANT layers taken off.
const VARIANT& Dereferenced(const VARIANT& value);

// What value is, for error texts: "-1", "1.5", "'abc'", "an empty value".
std::string DescribeValue(const VARIANT& value);

}  // namespace kestrune
