// 16-bit strings in the platform's OLECHAR units (UTF-16 on both targets).
#pragma once

#include <string>
#include <string_view>

#include "platform/automation.h"

namespace kestrune {

using OleString = std::basic_string<OLECHAR>;
using OleStringView = std::basic_string_view<OLECHAR>;

// Bytes written or read as WBXML, and UTF-8 text.
using ByteString = std::string;

// The text of a BSTR up to its first NUL; a null BSTR is empty.
inline OleStringView ViewOf(const OLECHAR* text) {
  return text == nullptr ? OleStringView() : OleStringView(text);
}

}  // namespace kestrune
