#include "tools/xml_scan.h"

namespace kestrune::cli {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool EndsName(char c) { return IsSpace(c) || c == '/' || c == '>' || c == '='; }

// Line and column of increasing offsets, counted once over the text.
class PositionCounter {
 public:
  explicit PositionCounter(std::string_view text) : m_text(text) {}
  TextPosition At(std::size_t offset) {
    for (; m_offset < offset && m_offset < m_text.size(); ++m_offset) {
      const auto c = static_cast<unsigned char>(m_text[m_offset]);
      if (c == '\n') {
        ++m_position.line;
        m_position.column = 1;
      } else if ((c & 0xC0) != 0x80) {
        ++m_position.column;
      }
    }
    return m_position;
  }

 private:
  std::string_view m_text;
  std::size_t m_offset = 0;
  TextPosition m_position;
};

class Scanner {
 public:
  Scanner(std::string_view text, const XmlScanEvents& events) : m_text(text), m_events(events), m_positions(text) {
    const std::size_t open = text.find("<Data>");
    const std::size_t close = text.find("</Data>");
    if (open != std::string_view::npos && close != std::string_view::npos && close >= open) {
      m_cutStart = open + 6;
      m_cutEnd = close;
    }
  }

  void Run() {
    std::size_t i = 0;
    while ((i = m_text.find('<', i)) != std::string_view::npos) {
      if (i >= m_cutStart && i < m_cutEnd) {
        i = m_cutEnd;
        continue;
      }
      if (Starts(i, "<!--")) {
        i = After(i, "-->");
      } else if (Starts(i, "<![CDATA[")) {
        i = After(i, "]]>");
      } else if (Starts(i, "<!")) {
        if (m_events.declaration) m_events.declaration(m_positions.At(i));
        return;
      } else if (Starts(i, "<?")) {
        i = After(i, "?>");
      } else if (Starts(i, "</")) {
        if (m_depth > 0) --m_depth;
        i = After(i, ">");
      } else {
        i = StartTagAt(i);
      }
    }
  }

 private:
  bool Starts(std::size_t i, std::string_view prefix) const { return m_text.substr(i, prefix.size()) == prefix; }

  std::size_t After(std::size_t i, std::string_view end) const {
    const std::size_t found = m_text.find(end, i);
    return found == std::string_view::npos ? m_text.size() : found + end.size();
  }

  std::size_t NameEnd(std::size_t i) const {
    while (i < m_text.size() && !EndsName(m_text[i])) ++i;
    return i;
  }

  std::size_t SkipSpace(std::size_t i) const {
    while (i < m_text.size() && IsSpace(m_text[i])) ++i;
    return i;
  }

  std::size_t StartTagAt(std::size_t open) {
    StartTag tag;
    tag.position = m_positions.At(open);
    tag.depth = m_depth;
    std::size_t i = NameEnd(open + 1);
    tag.name = std::string(m_text.substr(open + 1, i - open - 1));
    bool empty = false;
    while (i < m_text.size()) {
      i = SkipSpace(i);
      if (i >= m_text.size()) break;
      if (m_text[i] == '>') {
        ++i;
        break;
      }
      if (m_text[i] == '/') {
        empty = true;
        ++i;
        continue;
      }
      const std::size_t nameEnd = NameEnd(i);
      if (nameEnd == i) {  // a stray '=': not well-formed
        ++i;
        continue;
      }
      tag.attributes.emplace_back(m_text.substr(i, nameEnd - i));
      i = SkipSpace(nameEnd);
      if (i < m_text.size() && m_text[i] == '=') i = SkipSpace(i + 1);
      if (i < m_text.size() && (m_text[i] == '"' || m_text[i] == '\'')) {
        const std::size_t close = m_text.find(m_text[i], i + 1);
        i = close == std::string_view::npos ? m_text.size() : close + 1;
      }
    }
    if (!empty) ++m_depth;
    if (m_events.startTag) m_events.startTag(tag);
    return i;
  }

  std::string_view m_text;
  const XmlScanEvents& m_events;
  PositionCounter m_positions;
  std::size_t m_cutStart = std::string_view::npos;
  std::size_t m_cutEnd = std::string_view::npos;
  std::size_t m_depth = 0;
};

}  // namespace

void ScanXml(std::string_view utf8, const XmlScanEvents& events) { Scanner(utf8, events).Run(); }

std::string Describe(TextPosition position) {
  return "line " + std::to_string(position.line) + ", column " + std::to_string(position.column);
}

}  // namespace kestrune::cli
