// 16-bit strings in the platform's OLECHAR units (UTF-16 on both targets).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/automation.h"

namespace kestrune {

using OleString = std::basic_string<OLECHAR>;
using OleStringView = std::basic_string_view<OLECHAR>;

// Bytes written or read as WBXML, and UTF-8 text.
using ByteString = std::string;

// A text ends at its first NUL: these two give it, from a BSTR (a null BSTR
// is empty) and from units that may hold a NUL.
inline OleStringView ViewOf(const OLECHAR* text) { return text == nullptr ? OleStringView() : OleStringView(text); }

// Blocks of units are tested by a loop of fixed length, which the compiler
// vectorises.
inline OleStringView UpToFirstNul(OleStringView units) {
  constexpr std::size_t kBlock = 32;
  std::size_t i = 0;
  for (; i + kBlock <= units.size(); i += kBlock) {
    unsigned zero = 0;
    for (std::size_t k = 0; k < kBlock; ++k) zero |= units[i + k] == 0;
    if (zero != 0) break;
  }
  return units.substr(0, units.find(OLECHAR(0), i));
}

}  // namespace kestrune
