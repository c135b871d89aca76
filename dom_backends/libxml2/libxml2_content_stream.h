// A text read by libxml2 straight into a DomContentSink, with no tree.
#pragma once

#include "engine/dom_content.h"
#include "platform/ole_string.h"

namespace kestrune::dom_backend {

// What DomContentStream::Stream does after the load guard passed text: the
// parse of ParseText, its failures and its whitespace rule, the sink told
// instead of a tree built.
bool StreamText(OleStringView text, DomContentSink& sink);

}  // namespace kestrune::dom_backend
