// A text read by libxml2 straight into a DomContentSink, with no tree.
#pragma once

#include "dom_backends/libxml2/libxml2_parse.h"
#include "engine/dom_content.h"
#include "platform/ole_string.h"

namespace kestrune::dom_backend {

// What DomContentStream::Stream does after the load guard passed text: the
// parse of Libxml2Parser::ParseTree by parser, its failures and its
// whitespace rule, the sink told instead of a tree built.
bool StreamText(Libxml2Parser& parser, OleStringView text, DomContentSink& sink);

}  // namespace kestrune::dom_backend
