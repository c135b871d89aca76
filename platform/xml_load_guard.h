// The check that every DOM backend applies to a text before parsing it.
#pragma once

#include <optional>

#include "engine/ole_string.h"

namespace kestrune::platform {

// The deepest nesting of elements that a document may have.
constexpr int kMaxElementDepth = 256;

// The part of text that a load parses (up to its first NUL), or nothing when
// that part must not reach the parser: it is not well-formed UTF-16, it holds a
// markup declaration such as a DOCTYPE (anything after "<!" but a comment or a
// CDATA section), or its elements nest deeper than kMaxElementDepth. Comments,
// CDATA sections, processing instructions and attribute values are skipped.
std::optional<OleStringView> GuardedXmlText(OleStringView text);

}  // namespace kestrune::platform
