// A text read by libxml2 straight into a DomContentSink, with no tree.
#pragma once

#include "dom_backends/libxml2/libxml2_parse.h"
#include "dom_backends/xml_load_guard.h"
#include "engine/dom_content.h"
#include "platform/ole_string.h"

namespace kestrune::dom_backend {

// What DomContentStream::Stream does once the text is prepared: the parse of
// Libxml2Parser::ParseTree by parser, its failures and its whitespace rule,
// the sink told instead of a tree built, with guard's checks made as the
// text is converted for the parser (false when it refuses the text).
bool StreamText(Libxml2Parser& parser, OleStringView text, DomContentSink& sink, XmlLoadGuard& guard);

}  // namespace kestrune::dom_backend
