// The DOM backend on Windows: an MSXML 3.0 DOMDocument30 through IXMLDOMDocument.
#include <msxml2.h>

#include <memory>
#include <utility>

#include "engine/automation_holders.h"
#include "engine/dom.h"
#include "engine/errors.h"
#include "platform/com_ptr.h"
#include "platform/win/msxml_load_turn.h"
#include "platform/win/msxml_node.h"
#include "platform/xml_load_guard.h"

namespace kestrune {
namespace platform {
namespace {

// Any execution context the platform offers: in-process server or handler,
// local or remote server.
constexpr DWORD kAnyContext = 23;

class MsxmlDocument final : public DomDocument {
 public:
  explicit MsxmlDocument(ComPtr<IXMLDOMDocument> document) noexcept : m_document(std::move(document)) {}

  bool LoadXml(OleStringView text) override {
    const auto guarded = GuardedXmlText(text);
    if (!guarded) return false;
    const UniqueBstr xml = UniqueBstr::Copy(*guarded);
    ReplaceUnpairedSurrogates(xml.Get(), guarded->size());
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const MsxmlLoadTurn turn;
    return m_document->loadXML(xml.Get(), &loaded) == S_OK && loaded == VARIANT_TRUE;
  }

  DomNodePtr FirstChild() override { return MsxmlNode::FirstChildOf(m_document.Get()); }

  DomNodePtr DocumentElement() override {
    IXMLDOMElement* element = nullptr;
    ThrowIfDomFailed(m_document->get_documentElement(&element));
    return MsxmlNode::Wrap(ComPtr<IXMLDOMNode>(element));
  }

  DomNodePtr CreateElement(OleStringView name) override {
    const UniqueBstr tagName = UniqueBstr::Copy(name);
    IXMLDOMElement* element = nullptr;
    ThrowIfDomFailed(m_document->createElement(tagName.Get(), &element));
    if (element == nullptr) throw _com_error(E_FAIL);
    return std::make_unique<MsxmlNode>(ComPtr<IXMLDOMNode>(element));
  }

 private:
  ComPtr<IXMLDOMDocument> m_document;
};

// MSXML 3.0 resolves external entities and allows DTDs by default: turn that
// off. Wine accepts ProhibitDTD but ignores it, so loads also check for a DOCTYPE.
bool MakeLoadsSafe(IXMLDOMDocument* document) {
  if (FAILED(document->put_resolveExternals(VARIANT_FALSE)) ||
      FAILED(document->put_validateOnParse(VARIANT_FALSE))) {
    return false;
  }
  ComPtr<IXMLDOMDocument2> document2;
  if (SUCCEEDED(document->QueryInterface(IID_IXMLDOMDocument2, document2.OutVoid()))) {
    ScopedVariant prohibit;
    prohibit.Get()->vt = VT_BOOL;
    prohibit.Get()->boolVal = VARIANT_TRUE;
    const UniqueBstr property = UniqueBstr::Copy(OLESTR("ProhibitDTD"));
    document2->setProperty(property.Get(), prohibit.Ref());
  }
  return true;
}

}  // namespace
}  // namespace platform

DomDocumentPtr CreatePlatformDomDocument() {
  ComPtr<IXMLDOMDocument> document;
  if (FAILED(CoCreateInstance(CLSID_DOMDocument30, nullptr, platform::kAnyContext, IID_IXMLDOMDocument,
                              document.OutVoid())) ||
      !document || !platform::MakeLoadsSafe(document.Get())) {
    return nullptr;
  }
  return std::make_unique<platform::MsxmlDocument>(std::move(document));
}

}  // namespace kestrune
