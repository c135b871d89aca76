// Positions in a text, as messages give them.
#pragma once

#include <cstddef>
#include <string>

#include "platform/ole_string.h"

namespace kestrune::cli {

struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 1;  // in characters
};

// "SOURCE:LINE:COLUMN", the shape editors and annotators read.
std::string Where(const std::string& source, TextPosition position);

// Line and column of increasing offsets of a UTF-16 text, counted once over
// it; a surrogate pair is one character.
class PositionCounter {
 public:
  explicit PositionCounter(OleStringView text) : m_text(text) {}
  TextPosition At(std::size_t offset);

 private:
  OleStringView m_text;
  std::size_t m_offset = 0;
  TextPosition m_position;
};

// The offset of a position in text (a parser's report), or its end.
std::size_t OffsetAt(OleStringView text, TextPosition position);

}  // namespace kestrune::cli
