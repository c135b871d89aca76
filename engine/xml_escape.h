// Text bytes as XML character data: the five entities, and U+FFFD for a
// zero byte, written 16 bytes at a time.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "engine/xml_text_buffer.h"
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

// kEntities' texts padded to one fixed-size copy.
inline constexpr std::size_t kEntityCopy = 8;
inline constexpr std::array<std::array<char, kEntityCopy>, 256> kPaddedEntities = [] {
  std::array<std::array<char, kEntityCopy>, 256> padded{};
  for (std::size_t b = 0; b < padded.size(); ++b) {
    for (std::size_t i = 0; i < kEntities[b].size(); ++i) padded[b][i] = kEntities[b][i];
  }
  return padded;
}();

inline constexpr std::size_t kBlock = 16;

// Bit i set when byte i of the 16 at block has an entry in kEntities.
inline unsigned SpecialBytes(const char* block) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
  const auto is = [&bytes](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
  const __m128i special = _mm_or_si128(_mm_or_si128(_mm_or_si128(is('\0'), is('"')), _mm_or_si128(is('&'), is('\''))),
                                       _mm_or_si128(is('<'), is('>')));
  return static_cast<unsigned>(_mm_movemask_epi8(special));
}

// Writes one step of the text at from (a full block readable there, of
// which the first count, 1 to kBlock, are the text's): the bytes up to its
// first special byte, and that byte's entity. Returns the bytes of text
// taken; the cursor has room for kBlock + kEntityCopy bytes.
inline std::size_t EscapeStep(const char* from, std::size_t count, char* out, char*& end) {
  std::memcpy(out, from, kBlock);
  const unsigned special = SpecialBytes(from) & ((2u << (count - 1)) - 1);
  if (special == 0) {
    end = out + count;
    return count;
  }
  const auto copied = static_cast<std::size_t>(__builtin_ctz(special));
  const auto byte = static_cast<unsigned char>(from[copied]);
  std::memcpy(out + copied, kPaddedEntities[byte].data(), kEntityCopy);
  end = out + copied + kEntities[byte].size();
  return copied + 1;
}

// Writes count bytes at the cursor with the texts of kEntities in place of
// the bytes they stand for. readable (at least count) bytes at bytes may be
// read: a step reads a whole block where one is readable, and the tail
// beyond that comes from a padded copy.
inline void WriteEscaped(const BYTE* bytes, std::size_t count, std::size_t readable, TextBuffer& buffer,
                         TextBuffer::Cursor& cursor) {
  const char* const text = reinterpret_cast<const char*>(bytes);
  const char* const end = text + count;
  // Blocks are read in place while a whole one is readable.
  std::size_t at = 0;
  while (at < count && readable - at >= kBlock) {
    buffer.Reserve(cursor, kBlock + kEntityCopy);
    at += EscapeStep(text + at, std::min(kBlock, count - at), cursor.at, cursor.at);
  }
  const char* p = text + at;
  if (p == end) return;
  // Each step reads a block from where the last one stopped, so that
  // nothing past what is readable is read.
  char tail[2 * kBlock] = {};
  std::memcpy(tail, p, static_cast<std::size_t>(end - p));
  for (const char* t = tail; p < end;) {
    buffer.Reserve(cursor, kBlock + kEntityCopy);
    const std::size_t taken = EscapeStep(t, static_cast<std::size_t>(end - p), cursor.at, cursor.at);
    p += taken;
    t += taken;
  }
}

}  // namespace kestrune::xml
