// The DOM backend on Windows: an MSXML 3.0 DOMDocument30 through IXMLDOMDocument.
#include "dom_backends/platform_dom_document.h"

#include <msxml2.h>

#include <limits>
#include <memory>
#include <utility>

#include "dom_backends/msxml/msxml_content_stream.h"
#include "dom_backends/msxml/msxml_load_turn.h"
#include "dom_backends/msxml/msxml_node.h"
#include "dom_backends/xml_load_guard.h"
#include "engine/dom.h"
#include "platform/automation_holders.h"
#include "platform/com_ptr.h"
#include "platform/errors.h"

namespace kestrune {
namespace dom_backend {
namespace {

// Any execution context the platform offers: in-process server or handler,
// local or remote server.
constexpr DWORD kAnyContext = 23;

// A handle that takes over the reference to element.
DomNodePtr ElementHandle(IXMLDOMElement* element, SpaceContext enclosing) {
  return std::make_unique<MsxmlNode>(MsxmlNodeRead{ComPtr<IXMLDOMNode>(element), NODE_ELEMENT, std::nullopt},
                                     enclosing);
}

// What the parser is given of a text that the load guard passed.
UniqueBstr ParserText(OleStringView guarded) {
  UniqueBstr xml = UniqueBstr::Copy(guarded);
  ReplaceUnpairedSurrogates(xml.Get(), guarded.size());
  return xml;
}

class MsxmlDocument final : public DomDocument, public DomContentStream {
 public:
  explicit MsxmlDocument(ComPtr<IXMLDOMDocument> document) noexcept : m_document(std::move(document)) {}

  bool LoadXml(OleStringView text) override {
    std::size_t elements = 0;
    const auto guarded = GuardedXmlText(text, &elements);
    if (!guarded) return false;
    const UniqueBstr xml = ParserText(*guarded);
    // Whatever a failed load leaves behind is read with every attribute.
    m_spaceAttributesPossible = true;
    m_holdsTree = true;
    if (!LoadedWithoutError(xml.Get())) return false;
    // Wine's msxml3 can report a load that ran out of memory as a success,
    // with the document cut short: count what it holds.
    if (RunsOnWine() && !HoldsElements(elements)) return false;
    // Attribute names stand in the text as written (no DOCTYPE gives defaults).
    m_spaceAttributesPossible = guarded->find(kXmlSpace) != OleStringView::npos;
    return true;
  }

  DomNodePtr FirstChild() override {
    return MsxmlNode::FirstChildOf(m_document.Get(), SpaceContext{m_spaceAttributesPossible, false});
  }

  DomNodePtr DocumentElement() override {
    IXMLDOMElement* element = nullptr;
    ThrowIfDomFailed(m_document->get_documentElement(&element));
    if (element == nullptr) return nullptr;
    return ElementHandle(element, SpaceContext{m_spaceAttributesPossible, false});
  }

  DomNodePtr CreateElement(OleStringView name) override {
    const UniqueBstr tagName = UniqueBstr::Copy(name);
    IXMLDOMElement* element = nullptr;
    ThrowIfDomFailed(m_document->createElement(tagName.Get(), &element));
    if (element == nullptr) throw _com_error(E_FAIL);
    return ElementHandle(element, SpaceContext{});
  }

  // A load that fails leaves the document empty; a null text fails at once.
  void Unload() override {
    if (!m_holdsTree) return;
    m_holdsTree = false;
    NoteTreeChange();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const MsxmlLoadTurn turn;
    m_document->loadXML(nullptr, &loaded);
  }

  // The SAX reader, made at the first call; null when there is none.
  DomContentStream* ContentStream() override {
    if (!m_streamTried) {
      m_streamTried = true;
      m_stream = MsxmlSaxStream::Create();
    }
    return m_stream != nullptr ? this : nullptr;
  }

  bool Reads(OleStringView text) override { return MsxmlSaxStream::Reads(text); }

  // LoadXml's guard and its element count, the tree let go of, then the
  // reader's parse of the same text told to sink.
  bool Stream(OleStringView text, DomContentSink& sink) override {
    GuardedText guarded{};
    UniqueBstr xml;
    try {
      const auto passed = GuardedXmlText(text, &guarded.elements);
      if (!passed) return false;
      Unload();
      const std::size_t size = MsxmlSaxStream::BreakStartTags(*passed, nullptr);
      if (size > std::numeric_limits<UINT>::max()) return false;
      xml.Reset(SysAllocStringLen(nullptr, static_cast<UINT>(size)));
      if (xml.Get() == nullptr) return false;
      MsxmlSaxStream::BreakStartTags(*passed, xml.Get());
      ReplaceUnpairedSurrogates(xml.Get(), size);
      guarded.spaceAttributesPossible = passed->find(kXmlSpace) != OleStringView::npos;
    } catch (...) {
      return false;
    }
    guarded.xml = xml.Get();
    // Wine's reader keeps a string of every event it told until it parses
    // again: after a large text it is let go of, and made again when needed.
    struct LargeTextReader {
      MsxmlDocument* document;
      ~LargeTextReader() {
        if (document == nullptr) return;
        document->m_stream.reset();
        document->m_streamTried = false;
      }
    } const forget{SysStringLen(xml.Get()) > kReaderKeptUnits ? this : nullptr};
    return m_stream->Stream(guarded, sink);
  }

 private:
  static constexpr OleStringView kXmlSpace = OLESTR("xml:space");
  // The longest text after which the SAX reader is kept for the next call.
  static constexpr std::size_t kReaderKeptUnits = 64 * 1024;

  // The parser took the whole text: loadXML says so and its parse error is none.
  bool LoadedWithoutError(BSTR xml) {
    VARIANT_BOOL loaded = VARIANT_FALSE;
    NoteTreeChange();
    const MsxmlLoadTurn turn;
    if (m_document->loadXML(xml, &loaded) != S_OK || loaded != VARIANT_TRUE) return false;
    ComPtr<IXMLDOMParseError> error;
    long code = -1;
    return SUCCEEDED(m_document->get_parseError(error.Out())) && error && SUCCEEDED(error->get_errorCode(&code)) &&
           code == 0;
  }

  // A small tree is counted by walking it; a larger one through the
  // parser's list of every element, whose set-up costs as much as a walk of
  // a few dozen nodes.
  bool HoldsElements(std::size_t expected) {
    if (expected < kWalkedNodes) {
      std::size_t budget = kWalkedNodes;
      std::size_t counted = 0;
      switch (CountElements(m_document.Get(), budget, counted)) {
        case Walk::kDone: return counted == expected;
        case Walk::kFailed: return false;
        case Walk::kLong: break;
      }
    }
    const UniqueBstr all = UniqueBstr::Copy(OLESTR("*"));
    ComPtr<IXMLDOMNodeList> list;
    long length = -1;
    return SUCCEEDED(m_document->getElementsByTagName(all.Get(), list.Out())) && list &&
           SUCCEEDED(list->get_length(&length)) && length >= 0 && static_cast<std::size_t>(length) == expected;
  }

  static constexpr std::size_t kWalkedNodes = 64;
  enum class Walk { kDone, kLong, kFailed };

  // Adds the elements below parent to counted, visiting at most budget
  // nodes (kLong past that).
  static Walk CountElements(IXMLDOMNode* parent, std::size_t& budget, std::size_t& counted) {
    ComPtr<IXMLDOMNode> child;
    if (FAILED(parent->get_firstChild(child.Out()))) return Walk::kFailed;
    while (child) {
      if (budget == 0) return Walk::kLong;
      --budget;
      DOMNodeType type = NODE_INVALID;
      if (FAILED(child->get_nodeType(&type))) return Walk::kFailed;
      if (type == NODE_ELEMENT) {
        ++counted;
        const Walk below = CountElements(child.Get(), budget, counted);
        if (below != Walk::kDone) return below;
      }
      ComPtr<IXMLDOMNode> next;
      if (FAILED(child->get_nextSibling(next.Out()))) return Walk::kFailed;
      child = std::move(next);
    }
    return Walk::kDone;
  }

  ComPtr<IXMLDOMDocument> m_document;
  bool m_spaceAttributesPossible = true;
  // A load may have left a tree that Unload would let go of.
  bool m_holdsTree = false;
  bool m_streamTried = false;
  std::unique_ptr<MsxmlSaxStream> m_stream;
};

// MSXML 3.0 resolves external entities and allows DTDs by default: turn that
// off. Wine accepts ProhibitDTD but ignores it, so loads also check for a
// DOCTYPE. Every white space character is kept, since Wine's parser drops
// white space that is not whitespace-only text; the node handles pass over
// what the libxml2 backend drops.
bool SetUpLoads(IXMLDOMDocument* document) {
  if (FAILED(document->put_resolveExternals(VARIANT_FALSE)) || FAILED(document->put_validateOnParse(VARIANT_FALSE)) ||
      FAILED(document->put_preserveWhiteSpace(VARIANT_TRUE))) {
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
}  // namespace dom_backend

DomDocumentPtr CreatePlatformDomDocument() {
  ComPtr<IXMLDOMDocument> document;
  if (FAILED(CoCreateInstance(CLSID_DOMDocument30, nullptr, dom_backend::kAnyContext, IID_IXMLDOMDocument,
                              document.OutVoid())) ||
      !document || !dom_backend::SetUpLoads(document.Get())) {
    return nullptr;
  }
  return std::make_unique<dom_backend::MsxmlDocument>(std::move(document));
}

}  // namespace kestrune
