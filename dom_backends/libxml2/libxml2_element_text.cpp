#include "dom_backends/libxml2/libxml2_element_text.h"

#include <string_view>

#include "dom_backends/element_text.h"
#include "dom_backends/libxml2/libxml2_holders.h"
#include "dom_backends/libxml2/libxml2_whitespace.h"

namespace kestrune::dom_backend {
namespace {

// A loaded tree, whose whitespace-only text nodes are gone but marked.
struct Libxml2TextTree {
  using Char = char;
  using Node = const xmlNode*;

  bool FirstChild(Node parent, Node& child) const {
    child = parent->children;
    return child != nullptr;
  }
  bool NextSibling(Node& node) const {
    node = node->next;
    return node != nullptr;
  }
  TextPart PartOf(Node node) const {
    switch (node->type) {
      case XML_ELEMENT_NODE: return TextPart::kElement;
      case XML_TEXT_NODE: return TextPart::kText;
      case XML_CDATA_SECTION_NODE: return TextPart::kCdata;
      default: return TextPart::kNothing;
    }
  }
  std::string_view Content(Node node) const { return Utf8View(node->content); }
  bool Preserves(Node element, bool enclosing) const { return OwnSpacePreserve(*element).value_or(enclosing); }
  bool DroppedBefore(Node element) const { return DroppedWhitespaceAt(*element, DroppedWhitespace::kBeforeFirstChild); }
  bool DroppedAfter(Node node) const { return DroppedWhitespaceAt(*node, DroppedWhitespace::kAfterNode); }
};

}  // namespace

std::string ElementText(const xmlNode& element) {
  Libxml2TextTree tree;
  return ElementTextReader<Libxml2TextTree>(tree).Read(&element, PreservesSpace(element));
}

}  // namespace kestrune::dom_backend
