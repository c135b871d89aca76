// Parses of whole texts by libxml2, in which any error counts.
#pragma once

#include <functional>
#include <string_view>

#include "dom_backends/libxml2/libxml2_holders.h"
#include "dom_backends/xml_load_guard.h"
#include "platform/ole_string.h"

namespace kestrune::dom_backend {

// The parser of one document: a context and, for a small text, its UTF-8
// form, both kept from one parse to the next, since making a context (with
// its dictionary) and reading a small text through the read callback cost
// more than the parse itself. A context is kept only after a parse that
// loaded a small text and left its dictionary small, so that no state of a
// failed parse reaches the next and what it holds stays bounded.
class Libxml2Parser {
 public:
  Libxml2Parser() = default;
  Libxml2Parser(const Libxml2Parser&) = delete;
  Libxml2Parser& operator=(const Libxml2Parser&) = delete;

  // The tree of text, whitespace-only text dropped as MSXML drops it (see
  // libxml2_whitespace.h), or null when the parser reported any error, the
  // text has a DOCTYPE or its UTF-8 form exceeds INT_MAX bytes. The parser
  // reads the UTF-8 form (an unpaired surrogate as U+FFFD) whatever the
  // declaration names; a text longer than kWholeTextUnits is converted
  // piece by piece as it goes: no copy of it is made. Nothing is printed.
  // Throws CAtlException(E_OUTOFMEMORY) when the parser ran out of memory.
  XmlDocHolder ParseTree(OleStringView text);

  // ParseTree with the SAX handlers that install sets on the context in
  // place of the tree's: the document that they built, or null on any of
  // ParseTree's failures. Given guard, a guard of text, no markup that it
  // refuses reaches the parser, and null when it refuses the text. Throws
  // as ParseTree does, and std::bad_alloc from the guard.
  using SaxInstaller = std::function<void(xmlParserCtxt&)>;
  XmlDocHolder ParseWith(OleStringView text, const SaxInstaller& install, XmlLoadGuard* guard = nullptr);

  // The longest text whose UTF-8 form is made whole and kept (3 bytes a
  // unit at most).
  static constexpr std::size_t kWholeTextUnits = 16 * 1024;

 private:
  // The kept context, or a new one, with a fresh context's SAX handlers.
  xmlParserCtxt& ContextForParse();
  // Whether text is short enough to be converted whole, then into m_utf8
  // with a NUL after it; false too when it holds a NUL of its own.
  bool ConvertWhole(OleStringView text);

  XmlParserContextHolder m_context;
  xmlSAXHandler m_freshHandlers{};
  ByteString m_utf8;
};

// Whether the parser knows the encoding that a well-formed XML declaration
// ("version=... encoding=...") names, as a load requires; true without one.
bool KnowsDeclaredEncoding(std::string_view declaration);

}  // namespace kestrune::dom_backend
