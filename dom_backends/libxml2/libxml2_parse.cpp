#include "dom_backends/libxml2/libxml2_parse.h"

#include <libxml/SAX2.h>
#include <libxml/encoding.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "dom_backends/libxml2/libxml2_error_capture.h"
#include "dom_backends/libxml2/libxml2_whitespace.h"
#include "dom_backends/xml_load_guard.h"
#include "engine/utf8.h"
#include "platform/errors.h"

namespace kestrune::dom_backend {
namespace {

// No network and no messages; entities are not substituted and no DTD is
// loaded. HUGE lifts the parser's limits on text and name sizes (the load
// guard bounds depth and refuses a DOCTYPE). The declared encoding is not
// applied: the text is UTF-8 already. COMPACT keeps a text of under 16 bytes
// inside its node, a block fewer (nothing here changes a text node after).
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE |
                              XML_PARSE_IGNORE_ENC | XML_PARSE_COMPACT;

void BuildElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri, int namespaces,
                  const xmlChar** declarations, int attributes, int defaulted, const xmlChar** fields) {
  BuildingElement(context, [&] {
    xmlSAX2StartElementNs(context, localName, prefix, uri, namespaces, declarations, attributes, defaulted, fields);
  });
}

// The SAX2 start of an element that builds only its xml:* attributes
// (xml:space decides which whitespace stays). Nothing reads the others, and
// their two nodes each made attribute-dense texts cost four times a plain
// text per MB; the parser still checks them all.
void StartElementWithXmlAttributesOnly(void* context, const xmlChar* localName, const xmlChar* prefix,
                                       const xmlChar* uri, int namespaces, const xmlChar** declarations, int attributes,
                                       int defaulted, const xmlChar** fields) {
  if (attributes == 0 || attributes > kMaxAttributes) {
    BuildElement(context, localName, prefix, uri, namespaces, declarations, attributes, defaulted, fields);
    return;
  }
  constexpr int kFields = 5;  // local name, prefix, URI, value start, value end
  std::array<const xmlChar*, kFields * kMaxAttributes> kept;
  int keptCount = 0;
  int keptDefaulted = 0;
  for (int i = 0; i < attributes; ++i) {
    const xmlChar* const* attribute = fields + i * kFields;
    if (!xmlStrEqual(attribute[1], BAD_CAST "xml")) continue;
    std::copy(attribute, attribute + kFields, kept.begin() + keptCount++ * kFields);
    if (i >= attributes - defaulted) ++keptDefaulted;
  }
  BuildElement(context, localName, prefix, uri, namespaces, declarations, keptCount, keptDefaulted, kept.data());
}

// The parser's input: the UTF-8 form of a text, made as the parser asks for
// it (at least 4 bytes at a time, room for any code point), each piece
// checked by the load guard, when there is one, before it goes.
class Utf8Source {
 public:
  Utf8Source(OleStringView text, XmlLoadGuard* guard) noexcept : m_rest(text), m_guard(guard) {}

  // Whether the parser took the whole text, within INT_MAX bytes.
  bool ReadWhole() const { return m_rest.empty() && !m_tooLong; }

  static int Read(void* source, char* buffer, int room) noexcept {
    return static_cast<Utf8Source*>(source)->Fill(buffer, static_cast<std::size_t>(room));
  }

 private:
  // A text cut short here fails its load: the parser reads no more. A piece
  // of room bytes holds at most room units.
  int Fill(char* buffer, std::size_t room) noexcept {
    if (m_guard != nullptr && !m_rest.empty()) {
      try {
        if (!m_guard->CheckBefore(m_read + room)) return -1;
      } catch (...) {
        return -1;
      }
    }
    const Utf8Progress done = ConvertUtf16ToUtf8(m_rest, buffer, room);
    if (done.written > static_cast<std::size_t>(INT_MAX) - m_total) {
      m_tooLong = true;
      return -1;
    }
    m_rest.remove_prefix(done.read);
    m_read += done.read;
    m_total += done.written;
    return static_cast<int>(done.written);
  }

  OleStringView m_rest;
  XmlLoadGuard* m_guard;
  std::size_t m_read = 0;
  std::size_t m_total = 0;
  bool m_tooLong = false;
};

// The most names a kept context's dictionary may hold: each parse adds the
// names of its text, which would otherwise pile up call after call.
constexpr int kMaxKeptNames = 1024;

}  // namespace

xmlParserCtxt& Libxml2Parser::ContextForParse() {
  if (m_context == nullptr) {
    m_context.reset(xmlNewParserCtxt());
    if (m_context == nullptr) ThrowOutOfMemory();
    m_freshHandlers = *m_context->sax;
  } else {
    *m_context->sax = m_freshHandlers;
  }
  m_context->_private = nullptr;
  return *m_context;
}

bool Libxml2Parser::ConvertWhole(OleStringView text) {
  if (text.size() > kWholeTextUnits) return false;
  try {
    if (m_utf8.size() <= text.size() * 3) m_utf8.resize(text.size() * 3 + 1);
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory();
  }
  const std::size_t size = ConvertUtf16ToUtf8(text, m_utf8.data(), m_utf8.size() - 1).written;
  m_utf8[size] = '\0';
  // xmlCtxtReadDoc would end the text at a NUL.
  return std::memchr(m_utf8.data(), 0, size) == nullptr;
}

XmlDocHolder Libxml2Parser::ParseWith(OleStringView text, const SaxInstaller& install, XmlLoadGuard* guard) {
  const Libxml2ErrorCapture errors;
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  // A small text is checked whole, before the parser sees any of it.
  if (guard != nullptr && text.size() <= kWholeTextUnits && !guard->CheckBefore(text.size())) return nullptr;
  xmlParserCtxt& context = ContextForParse();
  install(context);
  // No encoding is named: a named one would send the whole text through a
  // conversion whose failure libxml2 ignores, then parse from a null buffer.
  const bool whole = ConvertWhole(text);
  bool readWhole = true;
  XmlDocHolder doc;
  if (whole) {
    doc.reset(xmlCtxtReadDoc(&context, BAD_CAST m_utf8.data(), nullptr, nullptr, kParseOptions));
  } else {
    Utf8Source source(text, guard);
    doc.reset(xmlCtxtReadIO(&context, &Utf8Source::Read, nullptr, &source, nullptr, nullptr, kParseOptions));
    readWhole = source.ReadWhole();
  }
  const bool outOfMemory = errors.OutOfMemory() || context.errNo == XML_ERR_NO_MEMORY;
  // Any error fails the load, whatever wellFormed says: libxml2 may stop at a
  // memory error with the flag still set and the tree cut short. MSXML also
  // refuses an undeclared namespace prefix. A parse that left text unread
  // saw only part of it.
  const bool loaded = !outOfMemory && doc != nullptr && !errors.Failed() && context.errNo == XML_ERR_OK &&
                      context.wellFormed && context.nsWellFormed && doc->intSubset == nullptr &&
                      doc->extSubset == nullptr && readWhole;
  if (!loaded || !whole || xmlDictSize(context.dict) > kMaxKeptNames) m_context.reset();
  if (outOfMemory) ThrowOutOfMemory();
  return loaded ? std::move(doc) : nullptr;
}

XmlDocHolder Libxml2Parser::ParseTree(OleStringView text) {
  return ParseWith(text, [](xmlParserCtxt& context) {
    context.sax->startElementNs = &StartElementWithXmlAttributesOnly;
    DropIgnorableWhitespaceWhileParsing(*context.sax);
  });
}

bool KnowsDeclaredEncoding(std::string_view declaration) {
  // Only the version, which holds no letters, can come before the encoding.
  std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return true;
  at = declaration.find_first_of("\"'", at);
  const std::size_t end = at == std::string_view::npos ? at : declaration.find(declaration[at], at + 1);
  if (end == std::string_view::npos) return false;
  const std::string name(declaration.substr(at + 1, end - at - 1));
  xmlCharEncodingHandler* const handler = xmlFindCharEncodingHandler(name.c_str());
  if (handler == nullptr) return false;
  xmlCharEncCloseFunc(handler);
  return true;
}

}  // namespace kestrune::dom_backend
