// Bytes as hex text, the way `kestrune dump` shows them: two upper-case
// digits a byte, separated by spaces.
#pragma once

#include <cstddef>

#include "platform/automation.h"
#include "platform/ole_string.h"

namespace kestrune {

OleString BytesToHexText(const BYTE* bytes, std::size_t size);

// Pairs of hex digits (either case), with any white space between the
// pairs; throws ScriptError(E_INVALIDARG) naming the first character that
// is not one, or an unpaired last digit.
ByteString HexTextToBytes(OleStringView hex);

}  // namespace kestrune
