// UTF-16 <-> UTF-8, the same on every target: an unpaired surrogate, or a
// maximal invalid UTF-8 subsequence, becomes U+FFFD.
#pragma once

#include <string_view>

#include "engine/ole_string.h"

namespace kestrune {

void AppendUtf8(OleStringView text, ByteString& out);
ByteString ToUtf8(OleStringView text);

void AppendUtf16(std::string_view utf8, OleString& out);
OleString FromUtf8(std::string_view utf8);

}  // namespace kestrune
