#include "dom_backends/libxml2/libxml2_whitespace.h"

#include "dom_backends/libxml2/libxml2_holders.h"
#include "dom_backends/xml_space.h"

namespace kestrune::dom_backend {

std::optional<bool> OwnSpacePreserve(const xmlNode& element) {
  for (const xmlAttr* attribute = element.properties; attribute != nullptr; attribute = attribute->next) {
    if (attribute->ns == nullptr || !xmlStrEqual(attribute->ns->href, XML_XML_NAMESPACE) ||
        !xmlStrEqual(attribute->name, BAD_CAST "space")) {
      continue;
    }
    const XmlStringHolder value(xmlNodeListGetString(element.doc, attribute->children, 1));
    return SpacePreserveSetting(Utf8View(value.get()));
  }
  return std::nullopt;
}

namespace {

void Mark(xmlNode& node, DroppedWhitespace where) {
  node._private = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(node._private) |
                                          static_cast<std::uintptr_t>(where));
}

// IsBlank for the parser's text, read only up to its first other character.
bool IsBlankText(const xmlChar* text) {
  if (text == nullptr) return true;
  while (IsXmlSpace(static_cast<char>(*text))) ++text;
  return *text == 0;
}

void DropIn(xmlNode& parent, bool preserve) {
  xmlNode* kept = nullptr;
  for (xmlNode* child = parent.children; child != nullptr;) {
    xmlNode* const next = child->next;
    if (!preserve && child->type == XML_TEXT_NODE && IsBlankText(child->content)) {
      if (kept != nullptr) {
        Mark(*kept, DroppedWhitespace::kAfterNode);
      } else {
        Mark(parent, DroppedWhitespace::kBeforeFirstChild);
      }
      xmlUnlinkNode(child);
      xmlFreeNode(child);
    } else {
      if (child->type == XML_ELEMENT_NODE) DropIn(*child, OwnSpacePreserve(*child).value_or(preserve));
      kept = child;
    }
    child = next;
  }
}

}  // namespace

void DropIgnorableWhitespace(xmlDoc& doc) { DropIn(*reinterpret_cast<xmlNode*>(&doc), false); }

bool DroppedWhitespaceAt(const xmlNode& node, DroppedWhitespace where) {
  return (reinterpret_cast<std::uintptr_t>(node._private) & static_cast<std::uintptr_t>(where)) != 0;
}

bool PreservesSpace(const xmlNode& element) {
  for (const xmlNode* up = &element; up != nullptr && up->type == XML_ELEMENT_NODE; up = up->parent) {
    if (const auto own = OwnSpacePreserve(*up)) return *own;
  }
  return false;
}

}  // namespace kestrune::dom_backend
