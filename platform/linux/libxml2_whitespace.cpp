/*
 * Removes blank text nodes from a libxml2 tree wherever xml:space does not preserve them, and
 * notes on the neighbouring node that something was dropped. The notes are bits in each node's
 * _private field, so no other code may keep a pointer there. DropIgnorableWhitespace has to run
 * before DroppedWhitespaceAt can report anything.
 */
#include "platform/linux/libxml2_whitespace.h"

#include <optional>

#include "platform/linux/libxml2_holders.h"

namespace kestrune::platform {
namespace {

// The element's own xml:space: true for "preserve", false for "default",
// none when it has no such attribute or another value.
std::optional<bool> OwnSpacePreserve(const xmlNode& element) {
  for (const xmlAttr* attribute = element.properties; attribute != nullptr; attribute = attribute->next) {
    if (attribute->ns == nullptr || !xmlStrEqual(attribute->ns->href, XML_XML_NAMESPACE) ||
        !xmlStrEqual(attribute->name, BAD_CAST "space")) {
      continue;
    }
    const XmlStringHolder value(xmlNodeListGetString(element.doc, attribute->children, 1));
    const std::string_view setting = Utf8View(value.get());
    if (setting == "preserve") return true;
    if (setting == "default") return false;
    return std::nullopt;
  }
  return std::nullopt;
}

void Mark(xmlNode& node, DroppedWhitespace where) {
  node._private = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(node._private) |
                                          static_cast<std::uintptr_t>(where));
}

void DropIn(xmlNode& parent, bool preserve) {
  xmlNode* kept = nullptr;
  for (xmlNode* child = parent.children; child != nullptr;) {
    // Read before child may be freed below.
    xmlNode* const next = child->next;
    // xmlIsBlankNode also accepts blank CDATA, so the type test is what keeps those sections.
    if (!preserve && child->type == XML_TEXT_NODE && xmlIsBlankNode(child)) {
      // The mark goes on the last surviving sibling, or on the parent when none has survived yet.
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

// The cast works because xmlDoc and xmlNode begin with the same fields, and DropIn touches only
// those of its parent.
void DropIgnorableWhitespace(xmlDoc& doc) { DropIn(*reinterpret_cast<xmlNode*>(&doc), false); }

bool DroppedWhitespaceAt(const xmlNode& node, DroppedWhitespace where) {
  return (reinterpret_cast<std::uintptr_t>(node._private) & static_cast<std::uintptr_t>(where)) != 0;
}

// The nearest element with a recognised xml:space value decides.
bool PreservesSpace(const xmlNode& element) {
  for (const xmlNode* up = &element; up != nullptr && up->type == XML_ELEMENT_NODE; up = up->parent) {
    if (const auto own = OwnSpacePreserve(*up)) return *own;
  }
  return false;
}

}  // namespace kestrune::platform
