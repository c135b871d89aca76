// One parse of a whole UTF-8 text by libxml2, in which any error counts.
#pragma once

#include <string_view>

#include "dom_backends/libxml2/libxml2_holders.h"

namespace kestrune::dom_backend {

// The tree of utf8, or null when the parser reported any error or the text
// has a DOCTYPE. The text is read as UTF-8 whatever its declaration names.
// Nothing is printed. Throws CAtlException(E_OUTOFMEMORY) when the parser ran
// out of memory.
XmlDocHolder ParseUtf8Text(std::string_view utf8);

// Whether the parser knows the encoding that a well-formed XML declaration
// ("version=... encoding=...") names, as a load requires; true without one.
bool KnowsDeclaredEncoding(std::string_view declaration);

}  // namespace kestrune::dom_backend
