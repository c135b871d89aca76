#include "tools/win/wide_text.h"

#include <cwchar>

#include "engine/utf8.h"

namespace kestrune::cli {

// wchar_t and OLECHAR are both UTF-16 units on Windows.
std::wstring Widened(const std::string& utf8) {
  const OleString wide = FromUtf8(utf8);
  return std::wstring(wide.begin(), wide.end());
}

std::string Narrowed(const wchar_t* wide) {
  const std::size_t length = std::wcslen(wide);
  return ToUtf8(OleStringView(reinterpret_cast<const OLECHAR*>(wide), length));
}

}  // namespace kestrune::cli
