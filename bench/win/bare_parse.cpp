#include "bench/bare_parse.h"

#include <msxml2.h>

#include <stdexcept>

#include "platform/automation_holders.h"
#include "platform/com_ptr.h"

namespace kestrune::bench {

struct BareParser::State {
  ComPtr<IXMLDOMDocument> document;
  UniqueBstr text;
};

BareParser::BareParser(OleStringView text) : m_state(new State) {
  m_state->text = UniqueBstr::Copy(text);
  if (FAILED(CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                              m_state->document.OutVoid()))) {
    throw std::runtime_error("no DOMDocument30");
  }
}

BareParser::~BareParser() = default;

bool BareParser::Parse() {
  VARIANT_BOOL loaded = VARIANT_FALSE;
  return SUCCEEDED(m_state->document->loadXML(m_state->text.Get(), &loaded)) && loaded == VARIANT_TRUE;
}

}  // namespace kestrune::bench
