// An element's text as MSXML's text property gives it, computed the same way
// over either backend's tree.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "dom_backends/xml_space.h"

namespace kestrune::dom_backend {

// What a child gives its element's text.
enum class TextPart { kElement, kText, kCdata, kNothing };

// The text and CDATA content of element's descendants in document order, one
// space standing where whitespace was dropped between two pieces; unless
// xml:space="preserve" applies (preserve), white space is trimmed at both
// ends, though never out of CDATA content.
//
// Tree gives, for its Node (a child as read, kept while it is used):
//   using Char, Node;
//   bool FirstChild(const Node& parent, Node& child), bool NextSibling(Node& node)
//     (false when there is none);
//   TextPart PartOf(const Node&);
//   Content(const Node&): the characters of a text or CDATA node, as
//     something that converts to std::basic_string_view<Char>;
//   bool Preserves(const Node& element, bool enclosing): whether
//     xml:space="preserve" applies to a child element;
//   bool DroppedBefore(const Node& element), bool DroppedAfter(const Node& node):
//     whether the load removed whitespace there (a tree that still holds its
//     whitespace-only text nodes says false).
template <class Tree>
class ElementTextReader {
 public:
  using Char = typename Tree::Char;
  using Node = typename Tree::Node;
  using String = std::basic_string<Char>;

  explicit ElementTextReader(Tree& tree) : m_tree(tree) {}

  String Read(const Node& element, bool preserve) {
    String text;
    const Span span = AppendChildren(element, preserve, text);
    if (preserve) return text;
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && begin < span.keepFrom && IsXmlSpace(text[begin])) ++begin;
    while (end > begin && end > span.keepTo && IsXmlSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
  }

 private:
  static constexpr std::size_t kNone = String::npos;

  struct Span {
    // text[keepFrom, keepTo) holds all CDATA content, which trimming never enters.
    std::size_t keepFrom = kNone;
    std::size_t keepTo = 0;
    // Whitespace was dropped after the last piece.
    bool endsInGap = false;

    void Keep(std::size_t from, std::size_t to) {
      keepFrom = std::min(keepFrom, from);
      keepTo = std::max(keepTo, to);
    }
  };

  Span AppendChildren(const Node& element, bool preserve, String& text) {
    Span span;
    const std::size_t start = text.size();
    bool gap = m_tree.DroppedBefore(element);
    Node child;
    for (bool more = m_tree.FirstChild(element, child); more; more = m_tree.NextSibling(child)) {
      const TextPart part = m_tree.PartOf(child);
      // A space for the gap goes in front of a piece that follows other text.
      const bool spaced = gap && text.size() > start;
      if (spaced) text.push_back(Char(' '));
      const std::size_t at = text.size();
      bool piece = false;
      bool nestedGap = false;
      if (part == TextPart::kElement) {
        const Span nested = AppendChildren(child, m_tree.Preserves(child, preserve), text);
        piece = text.size() > at;
        if (piece && nested.keepFrom != kNone) span.Keep(nested.keepFrom, nested.keepTo);
        nestedGap = nested.endsInGap;
      } else if (part == TextPart::kText || part == TextPart::kCdata) {
        const auto content = m_tree.Content(child);
        const std::basic_string_view<Char> characters(content);
        if (part == TextPart::kText && !preserve && IsBlank(characters)) {
          // A whitespace-only text node that the adaptor passes over.
          nestedGap = true;
        } else {
          text.append(characters);
          piece = !characters.empty() || part == TextPart::kCdata;
          if (part == TextPart::kCdata) span.Keep(at, text.size());
        }
      }
      if (spaced && !piece) text.pop_back();
      if (piece) gap = false;
      gap = gap || nestedGap || m_tree.DroppedAfter(child);
    }
    span.endsInGap = gap;
    return span;
  }

  Tree& m_tree;
};

}  // namespace kestrune::dom_backend
