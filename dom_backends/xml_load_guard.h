// The check that every DOM backend applies to a text before parsing it.
#pragma once

#include <optional>

#include "platform/ole_string.h"

namespace kestrune::dom_backend {

// The deepest nesting of elements that a document may have.
constexpr int kMaxElementDepth = 256;
// The most attributes, namespace declarations included, that an element may
// have (both parsers check them for duplicates in quadratic time).
constexpr int kMaxAttributes = 256;

// The part of text that a load parses (up to its first NUL), or nothing when
// that part must not reach the parser: it holds a markup declaration such as
// a DOCTYPE (anything after "<!" but a comment or a CDATA section), its
// elements nest deeper than kMaxElementDepth, an element has more than
// kMaxAttributes attributes, or a start tag holds what the parser refuses
// as not namespace-well-formed: a name with a prefix that neither the
// element nor an ancestor declares ("xml" needs none), a name with a colon
// at either end, two colons or a local part that cannot begin a name, or a
// declaration that binds "xmlns", binds "xml" or any other prefix to the
// wrong namespace, or undeclares a prefix (xmlns:p=""). Comments, CDATA
// sections, processing instructions and attribute values are skipped. With elements, a text that
// may reach the parser also gives its number of start tags, which is the
// number of elements its document holds if it is well-formed.
std::optional<OleStringView> GuardedXmlText(OleStringView text, std::size_t* elements = nullptr);

// Puts U+FFFD in place of each unpaired surrogate, as the UTF-8 conversion
// does, for a parser that would refuse the text instead.
void ReplaceUnpairedSurrogates(OLECHAR* text, std::size_t size);

}  // namespace kestrune::dom_backend
