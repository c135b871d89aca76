#include "tools/xml_parse_error.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <memory>
#include <new>

namespace kestrune::cli {
namespace {

struct ContextFree {
  void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
struct DocumentFree {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

// No network, no entity substitution, no DTD loading; HUGE lifts libxml2's
// own size limits, which the component's parser does not share, and is safe
// here since the text has no DOCTYPE.
constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE;

std::string Trimmed(const char* message) {
  std::string text = message == nullptr ? "" : message;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

std::optional<XmlParseError> FindXmlParseError(std::string_view utf8) {
  if (utf8.size() > INT_MAX) return XmlParseError{};
  const std::unique_ptr<xmlParserCtxt, ContextFree> context(xmlNewParserCtxt());
  if (!context) throw std::bad_alloc();
  const std::unique_ptr<xmlDoc, DocumentFree> document(
      xmlCtxtReadMemory(context.get(), utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8", kOptions));
  const xmlError& error = context->lastError;
  if (error.code == XML_ERR_NO_MEMORY) throw std::bad_alloc();
  if (document && context->wellFormed && error.code == XML_ERR_OK) return std::nullopt;
  XmlParseError found;
  if (error.line > 0) found.position = TextPosition{static_cast<std::size_t>(error.line),
                                                    static_cast<std::size_t>(error.int2 > 0 ? error.int2 : 1)};
  found.reason = Trimmed(error.message);
  return found;
}

}  // namespace kestrune::cli
