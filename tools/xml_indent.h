// Pretty-printing of the decoder's XML text for reading.
#pragma once

#include <string>
#include <string_view>

namespace kestrune::cli {

// One element per line, two spaces per level; an element holding only text
// stays on one line with its text unchanged, so the result encodes to the
// same WBXML unless an element mixes text and child elements. Indentation
// stops growing at 64 levels. Ends with a line break.
std::string IndentXml(std::string_view xml);

}  // namespace kestrune::cli
