// Arrays that scripts hold as objects: a JScript array reaches a method as
// an object with a "length" and members "0", "1", ...; one file per target
// reads them (there are no such objects on Linux).
#pragma once

#include <string_view>

#include "platform/automation.h"
#include "platform/ole_string.h"

namespace kestrune {

// The elements of the array object value holds, each checked as a byte
// (0 to 255) and appended to bytes; false when value holds no object.
// Throws ScriptError(E_INVALIDARG) for an object that is no array of such
// numbers, naming name.
bool ArrayObjectBytes(const VARIANT& value, std::string_view name, ByteString& bytes);

}  // namespace kestrune
