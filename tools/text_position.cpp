#include "tools/text_position.h"

namespace kestrune::cli {
namespace {

bool IsLowSurrogate(OLECHAR c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::string Where(const std::string& source, TextPosition position) {
  return source + ":" + std::to_string(position.line) + ":" + std::to_string(position.column);
}

TextPosition PositionCounter::At(std::size_t offset) {
  for (; m_offset < offset && m_offset < m_text.size(); ++m_offset) {
    const OLECHAR c = m_text[m_offset];
    if (c == '\n') {
      ++m_position.line;
      m_position.column = 1;
    } else if (!IsLowSurrogate(c)) {
      ++m_position.column;
    }
  }
  return m_position;
}

std::size_t OffsetAt(OleStringView text, TextPosition position) {
  std::size_t offset = 0;
  for (std::size_t line = 1; line < position.line && offset < text.size(); ++offset) {
    if (text[offset] == '\n') ++line;
  }
  for (std::size_t column = 1; column < position.column && offset < text.size() && text[offset] != '\n'; ++column) {
    ++offset;
    while (offset < text.size() && IsLowSurrogate(text[offset])) ++offset;
  }
  return offset;
}

}  // namespace kestrune::cli
