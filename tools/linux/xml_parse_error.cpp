#include "tools/xml_parse_error.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <new>

#include "dom_backends/libxml2/libxml2_error_capture.h"
#include "platform/unique_resource.h"

namespace kestrune::cli {
namespace {

// No network, no entity substitution, no DTD loading; HUGE lifts libxml2's
// own size limits, which the component's parser does not share, and is safe
// here since the text has no DOCTYPE.
constexpr int kOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE | XML_PARSE_IGNORE_ENC;

// The first error the parser raises (later ones follow from it), and
// whether memory ran out at any point.
struct Errors {
  bool seen = false;
  bool outOfMemory = false;
  XmlParseError first;
};

void RecordError(void* userData, xmlErrorPtr error) {
  auto* errors = static_cast<Errors*>(static_cast<xmlParserCtxt*>(userData)->_private);
  if (error == nullptr || errors == nullptr) return;
  if (error->code == XML_ERR_NO_MEMORY) errors->outOfMemory = true;
  if (errors->seen) return;
  errors->seen = true;
  if (error->line > 0) {
    errors->first.position = TextPosition{static_cast<std::size_t>(error->line),
                                          static_cast<std::size_t>(error->int2 > 0 ? error->int2 : 1)};
  }
  const char* message = error->message;
  errors->first.reason = message == nullptr ? "" : message;
  std::string& reason = errors->first.reason;
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
}

}  // namespace

std::optional<XmlParseError> FindXmlParseError(std::string_view utf8) {
  if (utf8.size() > INT_MAX) return XmlParseError{};
  const dom_backend::Libxml2ErrorCapture quiet;
  const UniqueResource<xmlParserCtxt, xmlFreeParserCtxt> context(xmlNewParserCtxt());
  if (!context || context->sax == nullptr) throw std::bad_alloc();
  Errors errors;
  context->_private = &errors;
  context->sax->serror = RecordError;
  const UniqueResource<xmlDoc, xmlFreeDoc> document(
      xmlCtxtReadMemory(context.get(), utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr, kOptions));
  if (errors.outOfMemory || quiet.OutOfMemory() || context->lastError.code == XML_ERR_NO_MEMORY) throw std::bad_alloc();
  if (document && context->wellFormed && !errors.seen) return std::nullopt;
  if (errors.seen) return errors.first;
  return XmlParseError{};
}

}  // namespace kestrune::cli
