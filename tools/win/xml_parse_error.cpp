#include "tools/xml_parse_error.h"

#include <msxml2.h>

#include <new>

#include "engine/utf8.h"
#include "platform/automation_holders.h"
#include "platform/com_ptr.h"

namespace kestrune::cli {
namespace {

void SetProhibitDtd(IXMLDOMDocument* document) {
  ComPtr<IXMLDOMDocument2> document2;
  if (FAILED(document->QueryInterface(IID_IXMLDOMDocument2, document2.OutVoid()))) return;
  ScopedVariant prohibit;
  prohibit.Get()->vt = VT_BOOL;
  prohibit.Get()->boolVal = VARIANT_TRUE;
  const UniqueBstr property = UniqueBstr::Copy(OLESTR("ProhibitDTD"));
  document2->setProperty(property.Get(), prohibit.Ref());
}

std::string Trimmed(OleStringView text) {
  std::string utf8 = ToUtf8(text);
  while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r' || utf8.back() == ' ')) utf8.pop_back();
  return utf8;
}

}  // namespace

// The document's parseError; Wine's msxml3 fills in little of it.
std::optional<XmlParseError> FindXmlParseError(std::string_view utf8) {
  ComPtr<IXMLDOMDocument> document;
  if (FAILED(CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                              document.OutVoid())) ||
      FAILED(document->put_async(VARIANT_FALSE)) || FAILED(document->put_resolveExternals(VARIANT_FALSE)) ||
      FAILED(document->put_validateOnParse(VARIANT_FALSE))) {
    return XmlParseError{};
  }
  SetProhibitDtd(document.Get());
  const UniqueBstr text = UniqueBstr::Copy(FromUtf8(utf8));
  VARIANT_BOOL loaded = VARIANT_FALSE;
  const HRESULT hr = document->loadXML(text.Get(), &loaded);
  if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
  if (hr == S_OK && loaded == VARIANT_TRUE) return std::nullopt;
  XmlParseError found;
  ComPtr<IXMLDOMParseError> error;
  if (FAILED(document->get_parseError(error.Out())) || !error) return found;
  long code = 0;
  if (SUCCEEDED(error->get_errorCode(&code)) && code == E_OUTOFMEMORY) throw std::bad_alloc();
  long line = 0;
  long column = 0;
  if (SUCCEEDED(error->get_line(&line)) && SUCCEEDED(error->get_linepos(&column)) && line > 0) {
    found.position = TextPosition{static_cast<std::size_t>(line), static_cast<std::size_t>(column > 0 ? column : 1)};
  }
  UniqueBstr reason;
  if (SUCCEEDED(error->get_reason(reason.Out()))) found.reason = Trimmed(reason.View());
  return found;
}

}  // namespace kestrune::cli
