// One parse of a whole UTF-8 text by libxml2, in which any error counts.
#pragma once

#include <string_view>

#include "platform/linux/libxml2_holders.h"

namespace kestrune::platform {

// The tree of utf8, or null when the parser reported any error or the text has a DOCTYPE.
// The text is read as UTF-8 whatever its declaration names; a declared
// encoding that the parser does not know fails the parse. Nothing is printed.
// Throws CAtlException(E_OUTOFMEMORY) when the parser ran out of memory.
XmlDocHolder ParseUtf8Text(std::string_view utf8);

}  // namespace kestrune::platform
