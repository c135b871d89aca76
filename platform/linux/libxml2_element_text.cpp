/*
 * Builds an element's text from its subtree, depth first, putting one space where whitespace nodes
 * were dropped between two pieces. ElementText then trims both ends, unless xml:space preserves
 * them, and never cuts into CDATA content. The spaces depend on the marks read through
 * DroppedWhitespaceAt, so the tree must have been through DropIgnorableWhitespace first.
 */
#include "platform/linux/libxml2_element_text.h"

#include <algorithm>
#include <string_view>

#include "platform/linux/libxml2_holders.h"
#include "platform/linux/libxml2_whitespace.h"

namespace kestrune::platform {
namespace {

constexpr std::size_t kNone = std::string::npos;

struct TextRun {
  std::string text;
  // text[keepFrom, keepTo) holds all CDATA content, which trimming never enters.
  std::size_t keepFrom = kNone;
  std::size_t keepTo = 0;
  // Whitespace was dropped after the last piece.
  bool endsInGap = false;

  // Grows one range over every CDATA piece. Plain text between two of them falls inside too, which
  // is harmless because trimming works from the ends.
  void Keep(std::size_t from, std::size_t to) {
    keepFrom = std::min(keepFrom, from);
    keepTo = std::max(keepTo, to);
  }
};

TextRun ChildrenText(const xmlNode& element) {
  TextRun run;
  bool gap = DroppedWhitespaceAt(element, DroppedWhitespace::kBeforeFirstChild);
  for (const xmlNode* child = element.children; child != nullptr; child = child->next) {
    const bool isCdata = child->type == XML_CDATA_SECTION_NODE;
    TextRun nested;
    std::string_view piece;
    if (child->type == XML_ELEMENT_NODE) {
      nested = ChildrenText(*child);
      piece = nested.text;
    } else if (child->type == XML_TEXT_NODE || isCdata) {
      piece = Utf8View(child->content);
    }
    // An empty CDATA section still counts as a piece: it uses up a pending gap.
    if (!piece.empty() || isCdata) {
      if (gap && !run.text.empty()) run.text.push_back(' ');
      const std::size_t at = run.text.size();
      run.text.append(piece);
      if (isCdata) run.Keep(at, run.text.size());
      // Nested offsets shift by the insertion point: [2, 5) appended at 4 becomes [6, 9).
      if (nested.keepFrom != kNone) run.Keep(at + nested.keepFrom, at + nested.keepTo);
      gap = false;
    }
    gap = gap || nested.endsInGap || DroppedWhitespaceAt(*child, DroppedWhitespace::kAfterNode);
  }
  run.endsInGap = gap;
  return run;
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::string ElementText(const xmlNode& element) {
  TextRun run = ChildrenText(element);
  if (PreservesSpace(element)) return std::move(run.text);
  std::size_t begin = 0;
  std::size_t end = run.text.size();
  while (begin < end && begin < run.keepFrom && IsXmlSpace(run.text[begin])) ++begin;
  while (end > begin && end > run.keepTo && IsXmlSpace(run.text[end - 1])) --end;
  return run.text.substr(begin, end - begin);
}

}  // namespace kestrune::platform
