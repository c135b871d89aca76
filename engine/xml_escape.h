// Text bytes as XML character data: the five entities, U+FFFD for a zero
// byte, and a cheap test for the bytes that need more than a copy.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/automation.h"

namespace kestrune::xml {

// What stands for each byte that text does not copy: an entity, or, for a
// zero byte, which no XML text can hold, U+FFFD in UTF-8 (as for invalid
// UTF-8); empty for every other byte.
inline constexpr std::array<std::string_view, 256> kEntities = [] {
  std::array<std::string_view, 256> entities{};
  entities[0] = "\xEF\xBF\xBD";
  entities['"'] = "&quot;";
  entities['&'] = "&amp;";
  entities['\''] = "&apos;";
  entities['<'] = "&lt;";
  entities['>'] = "&gt;";
  return entities;
}();

// What a text byte asks of the decoder beyond being copied: the text of
// kEntities in its place.
inline constexpr unsigned char kEntityByte = 1;
inline constexpr std::array<unsigned char, 256> kTextByteKinds = [] {
  std::array<unsigned char, 256> kinds{};
  for (std::size_t b = 0; b < kinds.size(); ++b) kinds[b] = kEntities[b].empty() ? 0 : kEntityByte;
  return kinds;
}();

// The kinds of all count bytes, combined.
inline unsigned char KindsOf(const BYTE* bytes, std::size_t count) {
  unsigned char kinds = 0;
  for (std::size_t i = 0; i < count; ++i) kinds |= kTextByteKinds[bytes[i]];
  return kinds;
}

// Appends count bytes with the texts of kEntities in place of the bytes
// they stand for; kinds holds (at least) the kinds of the bytes.
template <class Output>
void AppendEscaped(const BYTE* bytes, std::size_t count, unsigned char kinds, Output& out) {
  const char* p = reinterpret_cast<const char*>(bytes);
  if ((kinds & kEntityByte) == 0) {
    out.append(p, count);
    return;
  }
  const char* const end = p + count;
  while (p < end) {
    const char* const run = p;
    while (p < end && (kTextByteKinds[static_cast<unsigned char>(*p)] & kEntityByte) == 0) ++p;
    out.append(run, static_cast<std::size_t>(p - run));
    if (p < end) {
      const std::string_view entity = kEntities[static_cast<unsigned char>(*p++)];
      out.append(entity.data(), entity.size());
    }
  }
}

}  // namespace kestrune::xml
