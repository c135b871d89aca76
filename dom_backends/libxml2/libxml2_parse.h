// One parse of a whole text by libxml2, in which any error counts.
#pragma once

#include <string_view>

#include "dom_backends/libxml2/libxml2_holders.h"
#include "platform/ole_string.h"

namespace kestrune::dom_backend {

// The tree of text, whitespace-only text dropped as MSXML drops it (see
// libxml2_whitespace.h), or null when the parser reported any error, the
// text has a DOCTYPE or its UTF-8 form exceeds INT_MAX bytes. The parser
// reads the UTF-8 form (an unpaired surrogate as U+FFFD) whatever the
// declaration names, converted piece by piece as it goes: no copy of the
// whole text is made. Nothing is printed. Throws CAtlException(E_OUTOFMEMORY)
// when the parser ran out of memory.
XmlDocHolder ParseText(OleStringView text);

// ParseText with the SAX handlers that context holds in place of the tree's:
// the document that they built, or null on any of ParseText's failures.
// Throws as ParseText does.
XmlDocHolder ParseWith(xmlParserCtxt& context, OleStringView text);

// Whether the parser knows the encoding that a well-formed XML declaration
// ("version=... encoding=...") names, as a load requires; true without one.
bool KnowsDeclaredEncoding(std::string_view declaration);

}  // namespace kestrune::dom_backend
