// A light scan of XML text that a parser has accepted: where its elements
// start, with their names and attribute names, and where a markup
// declaration (such as a DOCTYPE) stands. Any text is scanned safely; on text
// that is not well-formed the findings are only approximate.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::cli {

struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 1;  // in characters
};

struct StartTag {
  std::string name;
  std::vector<std::string> attributes;  // names, in the order written
  TextPosition position;                // of its "<"
  std::size_t depth = 0;                // 0 for a top-level element
};

struct XmlScanEvents {
  std::function<void(const StartTag&)> startTag;
  // "<!" that starts neither a comment nor a CDATA section; the scan ends there.
  std::function<void(TextPosition)> declaration;
};

// Scans utf8; the content of the first <Data>...</Data> pair is passed over
// unread, as the component cuts it out before parsing.
void ScanXml(std::string_view utf8, const XmlScanEvents& events);

// "line LINE, column COLUMN".
std::string Describe(TextPosition position);

}  // namespace kestrune::cli
