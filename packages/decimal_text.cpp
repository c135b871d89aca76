/*
 * Converts between 32-bit integers and UTF-16 decimal digits, using no heap memory.
 */
#include "packages/decimal_text.h"

#include <limits>

namespace kestrune::packages {
namespace {

bool IsSpace(OLECHAR c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsDigit(OLECHAR c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// The returned view points into buffer, so it is valid only as long as the buffer is.
OleStringView WriteDecimal(ULONG value, DecimalBuffer& buffer) {
  constexpr std::size_t kRoom = sizeof(DecimalBuffer) / sizeof(OLECHAR);
  std::size_t start = kRoom;
  // Fills from the back, 305 as 5, 0, 3; testing after the body lets 0 still give one digit.
  do {
    buffer[--start] = static_cast<OLECHAR>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  return OleStringView(buffer + start, kRoom - start);
}

std::int32_t ReadDecimal(OleStringView text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  const bool negative = i < text.size() && text[i] == u'-';
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
  // Magnitude up to one past INT32_MAX, enough to saturate at either end.
  constexpr std::int64_t kCap = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    magnitude = magnitude * 10 + (text[i] - u'0');
    // Clamping at every digit keeps the next multiplication by ten far inside 64 bits.
    if (magnitude > kCap) magnitude = kCap;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  // Only the top needs a clamp, because -kCap is exactly INT32_MIN.
  return static_cast<std::int32_t>(value > kCap - 1 ? kCap - 1 : value);
}

}  // namespace kestrune::packages
