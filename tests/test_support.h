// Helpers shared by the tests: hex bytes and byte-array VARIANTs.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

#include "engine/byte_array.h"
#include "platform/automation_holders.h"
#include "platform/ole_string.h"

namespace kestrune::test {

// "02 81 0f" -> the three bytes; spaces are ignored.
inline ByteString Hex(std::string_view hex) {
  ByteString out;
  int high = -1;
  for (char c : hex) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10;
    if (high < 0) {
      high = digit;
    } else {
      out.push_back(static_cast<char>(high * 16 + digit));
      high = -1;
    }
  }
  return out;
}

inline std::string ToHex(std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (!out.empty()) out.push_back(' ');
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

// Names each instance of a table-driven suite after its case's name.
struct CaseName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return std::string(info.param.name);
  }
};

inline const BYTE* Data(const ByteString& bytes) { return reinterpret_cast<const BYTE*>(bytes.data()); }

// The bytes of a VT_ARRAY | VT_UI1 VARIANT, read in place.
inline ByteString BytesOf(const VARIANT& variant) {
  EXPECT_EQ(variant.vt, VT_ARRAY | VT_UI1);
  if (variant.vt != (VT_ARRAY | VT_UI1) || variant.parray == nullptr) return {};
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(variant.parray, 1, &lower);
  SafeArrayGetUBound(variant.parray, 1, &upper);
  SafeArrayDataAccess access(variant.parray);
  if (!access.Ok()) return {};
  return ByteString(reinterpret_cast<const char*>(access.Data()), static_cast<std::size_t>(upper - lower + 1));
}

// A byte-array VARIANT holding bytes.
inline void SetBytes(VARIANT* variant, const ByteString& bytes) {
  BytesToVariant(Data(bytes), static_cast<std::int32_t>(bytes.size()), variant);
}

// ASCII text as a BSTR.
inline UniqueBstr Bstr(std::string_view ascii) {
  OleString text(ascii.begin(), ascii.end());
  return UniqueBstr::Copy(text);
}

// A BSTR's code units as ASCII (tests compare ASCII texts).
inline std::string Ascii(OleStringView text) { return std::string(text.begin(), text.end()); }

}  // namespace kestrune::test
