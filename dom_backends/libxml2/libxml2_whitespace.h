// Whitespace-only text as MSXML treats it: a load drops it unless
// xml:space="preserve" applies, and remembers where, because an element's
// text puts one space where whitespace was dropped between two pieces.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <optional>

namespace kestrune::dom_backend {

enum class DroppedWhitespace : std::uintptr_t {
  kBeforeFirstChild = 1,  // marks the element
  kAfterNode = 2,         // marks the node that the whitespace followed
};

// Has the parser of sax drop whitespace-only text nodes while it builds the
// tree: each as soon as it is whole, when the parser adds the next node to
// its parent or closes the parent. A start-element handler of the caller's
// own must build its element inside BuildingElement.
void DropIgnorableWhitespaceWhileParsing(xmlSAXHandler& sax);

// Drops node, which the parser has finished, if it is whitespace-only text
// that no xml:space="preserve" keeps, marking where it was.
void DropIfIgnorableWhitespace(xmlNode& node);

// Notes on an element the parser has just built whether xml:space="preserve"
// applies to it, for the drops among its children.
void NoteSpacePreserve(xmlNode& element);

// Runs add, which may add a node to the parser's current element, then
// drops the node before it if that is ignorable whitespace.
template <typename Add>
void AfterAddingChild(void* context, Add&& add) {
  xmlNode* const parent = static_cast<xmlParserCtxt*>(context)->node;
  xmlNode* const before = parent == nullptr ? nullptr : parent->last;
  add();
  if (before != nullptr && parent->last != before) DropIfIgnorableWhitespace(*before);
}

// Runs build, which builds the parser's next element (and makes it the
// current one), with what the drop needs of it.
template <typename Build>
void BuildingElement(void* context, Build&& build) {
  auto* const parser = static_cast<xmlParserCtxt*>(context);
  xmlNode* const parent = parser->node;
  AfterAddingChild(context, build);
  if (parser->node != nullptr && parser->node != parent) NoteSpacePreserve(*parser->node);
}

bool DroppedWhitespaceAt(const xmlNode& node, DroppedWhitespace where);

// The element's own xml:space: true for "preserve", false for "default",
// none when it has no such attribute or another value.
std::optional<bool> OwnSpacePreserve(const xmlNode& element);

// Whether xml:space="preserve" applies to element: the nearest xml:space of
// the element and its ancestors says "preserve" ("default" ends it; other
// values are passed over).
bool PreservesSpace(const xmlNode& element);

}  // namespace kestrune::dom_backend
