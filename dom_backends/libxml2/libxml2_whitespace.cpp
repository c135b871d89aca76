#include "dom_backends/libxml2/libxml2_whitespace.h"

#include <libxml/SAX2.h>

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

// Beside the drop marks: the element keeps white space in its content.
constexpr std::uintptr_t kKeepsSpace = 4;

void Mark(xmlNode& node, std::uintptr_t bits) {
  node._private = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(node._private) | bits);
}

bool HasMark(const xmlNode& node, std::uintptr_t bits) {
  return (reinterpret_cast<std::uintptr_t>(node._private) & bits) != 0;
}

void Mark(xmlNode& node, DroppedWhitespace where) { Mark(node, static_cast<std::uintptr_t>(where)); }

// IsBlank for the parser's text, read only up to its first other character.
bool IsBlankText(const xmlChar* text) {
  if (text == nullptr) return true;
  while (IsXmlSpace(static_cast<char>(*text))) ++text;
  return *text == 0;
}

// The SAX2 handlers that add a node after a text, or close its parent,
// with the text dropped first when it is whole and ignorable. A text is
// never followed by another: the parser adds characters to it while it is
// the last child.
void EndElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri) {
  xmlNode* const element = static_cast<xmlParserCtxt*>(context)->node;
  if (element != nullptr && element->last != nullptr) DropIfIgnorableWhitespace(*element->last);
  xmlSAX2EndElementNs(context, localName, prefix, uri);
}

void Comment(void* context, const xmlChar* value) {
  AfterAddingChild(context, [&] { xmlSAX2Comment(context, value); });
}

void ProcessingInstruction(void* context, const xmlChar* target, const xmlChar* data) {
  AfterAddingChild(context, [&] { xmlSAX2ProcessingInstruction(context, target, data); });
}

void CdataBlock(void* context, const xmlChar* value, int length) {
  AfterAddingChild(context, [&] { xmlSAX2CDataBlock(context, value, length); });
}

}  // namespace

void DropIgnorableWhitespaceWhileParsing(xmlSAXHandler& sax) {
  sax.endElementNs = &EndElement;
  sax.comment = &Comment;
  sax.processingInstruction = &ProcessingInstruction;
  sax.cdataBlock = &CdataBlock;
}

void NoteSpacePreserve(xmlNode& element) {
  const xmlNode* const parent = element.parent;
  const bool inherited = parent != nullptr && parent->type == XML_ELEMENT_NODE && HasMark(*parent, kKeepsSpace);
  if (OwnSpacePreserve(element).value_or(inherited)) Mark(element, kKeepsSpace);
}

void DropIfIgnorableWhitespace(xmlNode& node) {
  xmlNode* const parent = node.parent;
  if (node.type != XML_TEXT_NODE || parent == nullptr || parent->type != XML_ELEMENT_NODE ||
      HasMark(*parent, kKeepsSpace) || !IsBlankText(node.content)) {
    return;
  }
  if (node.prev != nullptr) {
    Mark(*node.prev, DroppedWhitespace::kAfterNode);
  } else {
    Mark(*parent, DroppedWhitespace::kBeforeFirstChild);
  }
  xmlUnlinkNode(&node);
  xmlFreeNode(&node);
}

bool DroppedWhitespaceAt(const xmlNode& node, DroppedWhitespace where) {
  return HasMark(node, static_cast<std::uintptr_t>(where));
}

bool PreservesSpace(const xmlNode& element) {
  for (const xmlNode* up = &element; up != nullptr && up->type == XML_ELEMENT_NODE; up = up->parent) {
    if (const auto own = OwnSpacePreserve(*up)) return *own;
  }
  return false;
}

}  // namespace kestrune::dom_backend
