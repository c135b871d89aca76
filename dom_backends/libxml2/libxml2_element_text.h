// An element's text as MSXML's text property gives it.
#pragma once

#include <libxml/tree.h>

#include <string>

namespace kestrune::dom_backend {

// The text and CDATA content of the element's descendants in document order,
// one space standing where whitespace was dropped between two pieces; unless
// xml:space="preserve" applies, white space is trimmed at both ends, though
// never out of CDATA content. UTF-8.
std::string ElementText(const xmlNode& element);

}  // namespace kestrune::dom_backend
