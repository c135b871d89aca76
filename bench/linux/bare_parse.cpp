#include "bench/bare_parse.h"

#include <libxml/parser.h>

#include <stdexcept>

#include "engine/utf8.h"

namespace kestrune::bench {

struct BareParser::State {
  ByteString utf8;
};

BareParser::BareParser(OleStringView text) : m_state(new State{ToUtf8(text)}) {}

BareParser::~BareParser() = default;

bool BareParser::Parse() {
  const std::string& text = m_state->utf8;
  xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) return false;
  xmlFreeDoc(doc);
  return true;
}

}  // namespace kestrune::bench
