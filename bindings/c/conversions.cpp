// kestrune_encode and kestrune_decode: ConvertToWBXML and ConvertToXML.
#include <string_view>

#include "bindings/c/arguments.h"
#include "bindings/c/results_out.h"
#include "bindings/c/session.h"
#include "engine/utf8.h"

using kestrune::CWbxmlConverter;
using kestrune::ScopedVariant;
using kestrune::TaskMemBytes;
using kestrune::UniqueBstr;
using namespace kestrune::capi;

namespace {

constexpr const char* kTextDoesNotLoad =
    "the XML text does not load: not well-formed, a DOCTYPE, nesting deeper than 256 or more than 256 "
    "attributes on an element";
constexpr const char* kBytesDoNotDecode =
    "the bytes do not decode as WBXML: none, a length or an OPAQUE running past the end, or a 257th open element";

}  // namespace

kestrune_result kestrune_encode(kestrune_session* session, const char* xml, size_t xml_size, uint8_t** wbxml,
                                size_t* wbxml_size) {
  return Run(session, [&](kestrune_session& s) {
    Outcome outcome = NonNull(wbxml, wbxml_size);
    UniqueBstr text;
    if (SUCCEEDED(outcome.result)) outcome = TextArgument(xml, xml_size, text);
    if (FAILED(outcome.result)) return outcome;
    ScopedVariant stream;
    outcome = InTurn(s, [&](CWbxmlConverter& engine) {
      return Explain(engine.XmlToWbxml(text.Get(), stream.Get()), kTextDoesNotLoad);
    });
    if (FAILED(outcome.result)) return outcome;
    size_t size = 0;
    Give(CopyBytes(stream.Ref(), size), wbxml);
    *wbxml_size = size;
    return outcome;
  });
}

kestrune_result kestrune_decode(kestrune_session* session, const uint8_t* wbxml, size_t wbxml_size, char** xml,
                                size_t* xml_size) {
  return Run(session, [&](kestrune_session& s) {
    Outcome outcome = NonNull(xml, xml_size);
    std::int32_t count = 0;
    if (SUCCEEDED(outcome.result)) outcome = BytesArgument(wbxml, wbxml_size, count);
    if (FAILED(outcome.result)) return outcome;
    // No bytes is no stream, as ConvertToXML finds it.
    if (count == 0) return Outcome{E_FAIL, kBytesDoNotDecode};
    TaskMemBytes text;
    size_t size = 0;
    outcome = InTurn(s, [&](CWbxmlConverter& engine) {
      const HRESULT hr = engine.WbxmlToUtf8(wbxml, count, nullptr, [&](std::string_view utf8) {
        // A stream's texts are its own bytes: where they are not UTF-8, the
        // text is ConvertToXML's, with U+FFFD in their place.
        const bool wellFormed = kestrune::IsWellFormedUtf8(utf8);
        const kestrune::ByteString replaced =
            wellFormed ? kestrune::ByteString() : kestrune::ToUtf8(kestrune::AllocateUtf16(utf8).View());
        const std::string_view given = wellFormed ? utf8 : std::string_view(replaced);
        text = CopyText(given);
        size = given.size();
      });
      return Explain(hr, kBytesDoNotDecode);
    });
    if (FAILED(outcome.result)) return outcome;
    Give(std::move(text), xml);
    *xml_size = size;
    return outcome;
  });
}
