// The DOM backend on Linux: libxml2, made to give the tree MSXML 3.0 gives.
#include "dom_backends/platform_dom_document.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dom_backends/libxml2/libxml2_content_stream.h"
#include "dom_backends/libxml2/libxml2_error_capture.h"
#include "dom_backends/libxml2/libxml2_holders.h"
#include "dom_backends/libxml2/libxml2_node.h"
#include "dom_backends/libxml2/libxml2_parse.h"
#include "dom_backends/xml_load_guard.h"
#include "dom_backends/xml_space.h"
#include "engine/dom.h"
#include "engine/utf8.h"
#include "platform/errors.h"

namespace kestrune {
namespace dom_backend {
namespace {

// What the XML declaration at the start of a well-formed text says
// ("version=... encoding=..." as written, in UTF-8), or none without one.
std::optional<std::string> DeclarationOf(OleStringView text) {
  constexpr OLECHAR kByteOrderMark = 0xFEFF;
  constexpr OleStringView kStart = OLESTR("<?xml");
  if (!text.empty() && text.front() == kByteOrderMark) text.remove_prefix(1);
  if (text.substr(0, kStart.size()) != kStart || text.size() <= kStart.size() || !IsXmlSpace(text[kStart.size()])) {
    return std::nullopt;
  }
  OleStringView content = text.substr(0, text.find(OLESTR("?>"))).substr(kStart.size());
  while (!content.empty() && IsXmlSpace(content.front())) content.remove_prefix(1);
  while (!content.empty() && IsXmlSpace(content.back())) content.remove_suffix(1);
  return ToUtf8(content);
}

// libxml2 keeps no node for the XML declaration; MSXML shows it as the
// document's first child, a processing instruction named "xml".
bool AddDeclarationNode(xmlDoc& doc, const std::string& declaration) {
  xmlNode* const node = xmlNewDocPI(&doc, BAD_CAST "xml", BAD_CAST declaration.c_str());
  if (node == nullptr) return false;
  if (doc.children == nullptr) {
    xmlAddChild(reinterpret_cast<xmlNode*>(&doc), node);
  } else {
    xmlAddPrevSibling(doc.children, node);
  }
  return true;
}

class Libxml2Document final : public DomDocument, public DomContentStream {
 public:
  bool LoadXml(OleStringView text) override {
    const std::optional<PreparedLoad> load = PrepareLoad(text, GuardPass::kOwn);
    if (!load) return false;
    const Libxml2ErrorCapture errors;
    XmlDocHolder doc = m_parser.ParseTree(load->text);
    if (doc == nullptr) return false;
    const bool declared = !load->declaration || AddDeclarationNode(*doc, *load->declaration);
    // libxml2 may report running out of memory and go on with a node short.
    if (!declared || errors.OutOfMemory()) ThrowOutOfMemory();
    m_doc = std::move(doc);
    return true;
  }

  DomNodePtr FirstChild() override { return m_doc == nullptr ? nullptr : Libxml2Node::Wrap(m_doc->children); }

  DomNodePtr DocumentElement() override {
    return m_doc == nullptr ? nullptr : Libxml2Node::Wrap(xmlDocGetRootElement(m_doc.get()));
  }

  void Unload() override { m_doc.reset(); }

  DomContentStream* ContentStream() override { return this; }

  // LoadXml's preparation, then the parse told to sink instead of building a
  // tree, the load guard's checks made in the conversion that feeds it: a
  // text that the guard refuses gives false, whatever else fails first.
  bool Stream(OleStringView text, DomContentSink& sink) override {
    std::optional<PreparedLoad> load;
    try {
      load = PrepareLoad(text, GuardPass::kInConversion);
    } catch (...) {
      return false;
    }
    if (!load) return false;
    XmlLoadGuard guard(load->text);
    return StreamText(m_parser, load->text, sink, guard);
  }

  DomNodePtr CreateElement(OleStringView name) override {
    name = UpToFirstNul(name);
    if (name.empty()) throw _com_error(E_FAIL);
    const ByteString utf8 = ToUtf8(name);
    const Libxml2ErrorCapture errors;
    XmlNodeHolder element(xmlNewNode(nullptr, BAD_CAST utf8.c_str()));
    if (element == nullptr) throw _com_error(E_OUTOFMEMORY);
    return Libxml2Node::Own(std::move(element));
  }

 private:
  // What the parser reads of a text, and its XML declaration if it has one.
  struct PreparedLoad {
    OleStringView text;
    std::optional<std::string> declaration;
  };

  // Whether the load guard reads the text in a pass of its own before the
  // parse, or in the conversion that feeds the parser.
  enum class GuardPass { kOwn, kInConversion };

  // What every load does before its parse: the load guard in its own pass,
  // when it has one, then the former tree dropped, so that a load never
  // holds two, then the declared encoding checked. None when the text must
  // not load.
  std::optional<PreparedLoad> PrepareLoad(OleStringView text, GuardPass guard) {
    if (guard == GuardPass::kOwn) {
      const auto guarded = GuardedXmlText(text);
      if (!guarded) return std::nullopt;
      text = *guarded;
    } else {
      text = UpToFirstNul(text);
    }
    m_doc.reset();
    std::optional<std::string> declaration = DeclarationOf(text);
    if (declaration) {
      // Looking an encoding up may report, which must not reach stderr.
      const Libxml2ErrorCapture errors;
      if (!KnowsDeclaredEncoding(*declaration)) return std::nullopt;
    }
    return PreparedLoad{text, std::move(declaration)};
  }

  Libxml2Parser m_parser;
  XmlDocHolder m_doc;
};

}  // namespace
}  // namespace dom_backend

DomDocumentPtr CreatePlatformDomDocument() {
  // libxml2 must be set up once before threads may use it side by side.
  static const bool initialized = (xmlInitParser(), true);
  static_cast<void>(initialized);
  return std::make_unique<dom_backend::Libxml2Document>();
}

}  // namespace kestrune
