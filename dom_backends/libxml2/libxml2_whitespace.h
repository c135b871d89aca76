// Whitespace-only text as MSXML treats it: a load drops it unless
// xml:space="preserve" applies, and remembers where, because an element's
// text puts one space where whitespace was dropped between two pieces.
#pragma once

#include <libxml/tree.h>

#include <cstdint>
#include <optional>

namespace kestrune::dom_backend {

enum class DroppedWhitespace : std::uintptr_t {
  kBeforeFirstChild = 1,  // marks the element
  kAfterNode = 2,         // marks the node that the whitespace followed
};

// Drops the whitespace-only text nodes of a freshly parsed document.
void DropIgnorableWhitespace(xmlDoc& doc);

bool DroppedWhitespaceAt(const xmlNode& node, DroppedWhitespace where);

// The element's own xml:space: true for "preserve", false for "default",
// none when it has no such attribute or another value.
std::optional<bool> OwnSpacePreserve(const xmlNode& element);

// Whether xml:space="preserve" applies to element: the nearest xml:space of
// the element and its ancestors says "preserve" ("default" ends it; other
// values are passed over).
bool PreservesSpace(const xmlNode& element);

}  // namespace kestrune::dom_backend
