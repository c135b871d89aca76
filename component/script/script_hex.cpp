#include "component/script/script_hex.h"

#include <string>

#include "component/script/script_error.h"
#include "engine/utf8.h"

namespace kestrune {
namespace {

int DigitValue(OLECHAR c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsSpace(OLECHAR c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

OleString BytesToHexText(const BYTE* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  OleString hex;
  if (size == 0) return hex;
  hex.reserve(size * 3 - 1);
  for (std::size_t i = 0; i < size; ++i) {
    if (i > 0) hex += ' ';
    hex += static_cast<OLECHAR>(kDigits[bytes[i] >> 4]);
    hex += static_cast<OLECHAR>(kDigits[bytes[i] & 0x0F]);
  }
  return hex;
}

ByteString HexTextToBytes(OleStringView hex) {
  ByteString bytes;
  bytes.reserve(hex.size() / 2);
  int high = -1;  // the first digit of a pair while its second is awaited
  for (std::size_t i = 0; i < hex.size(); ++i) {
    const OLECHAR c = hex[i];
    if (IsSpace(c) && high < 0) continue;
    const int digit = DigitValue(c);
    if (digit < 0) {
      ThrowInvalidArgument("Hex must be pairs of hex digits, with white space only between pairs; '" +
                           ToUtf8(hex.substr(i, 1)) + "' at position " + std::to_string(i + 1) + " is not a digit" +
                           (high < 0 ? "" : " of a pair"));
    }
    if (high < 0) {
      high = digit;
    } else {
      bytes += static_cast<char>(high << 4 | digit);
      high = -1;
    }
  }
  if (high >= 0) ThrowInvalidArgument("Hex must be pairs of hex digits; the last digit has no pair");
  return bytes;
}

}  // namespace kestrune
