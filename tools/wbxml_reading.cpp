#include "tools/wbxml_reading.h"

#include "engine/utf8.h"
#include "engine/wbxml_framing.h"
#include "tools/call_result.h"
#include "tools/exit_status.h"
#include "tools/kestrune_component.h"
#include "tools/variant_bytes.h"
#include "tools/wbxml_dump.h"

namespace kestrune::cli {
namespace {

// Progress values GetStatus is called with: a value it leaves as it was
// passed, under both, is one the reply does not give.
constexpr ULONG kFirstProgressProbe = 0;
constexpr ULONG kSecondProgressProbe = 1;

// One GetStatus call with the outputs it writes.
struct StatusCall {
  explicit StatusCall(ULONG progressProbe) : progress(progressProbe) {}
  void Run(const ComPtr<IKestrune>& kestrune, const VARIANT& wbxml) {
    hr = kestrune->GetStatus(wbxml, &taskId, &progress, xml.Out(), data.Get());
  }

  HRESULT hr = E_FAIL;
  ULONG taskId = 0;
  ULONG progress;
  UniqueBstr xml;
  ScopedVariant data;
};

}  // namespace

ByteString ConvertToXml(const ByteString& wbxml, const std::string& source) {
  if (wbxml.empty()) throw CliError(ExitCode::kConversion, source + ": empty input, no WBXML to read");
  ScopedVariant bytes;
  StoreBytes(wbxml, bytes);
  const ComPtr<IKestrune> kestrune = CreateKestrune();
  UniqueBstr xml;
  CheckCall(kestrune->ConvertToXML(bytes.Ref(), xml.Out()), source, "ConvertToXML",
            {{E_FAIL,
              "the stream is malformed: an OPAQUE runs past its end or is longer than 2147483647 bytes "
              "(see 'kestrune dump')"}});
  return ToUtf8(xml.View());
}

ReplyReading ReadReply(const ByteString& wbxml, const std::string& source) {
  if (wbxml.empty()) throw CliError(ExitCode::kConversion, source + ": empty input, no WBXML to read");
  ScopedVariant bytes;
  StoreBytes(wbxml, bytes);
  const ComPtr<IKestrune> reader = CreateKestrune();
  StatusCall first(kFirstProgressProbe);
  first.Run(reader, bytes.Ref());
  if (first.hr == E_FAIL) {
    // Only a failure pays for a second decode, which tells a malformed
    // stream from a text that is no reply.
    ConvertToXml(wbxml, source);
    CheckCall(
        first.hr, source, "GetStatus",
        {{E_FAIL, "the reply's XML is not well-formed, or has no Status/Task with an ID (see 'kestrune decode')"}});
  }
  CheckCall(first.hr, source, "GetStatus");
  ReplyReading reading;
  reading.taskId = first.taskId;
  reading.progress = first.progress;
  if (first.progress == kFirstProgressProbe) {
    StatusCall second(kSecondProgressProbe);
    second.Run(reader, bytes.Ref());
    CheckCall(second.hr, source, "GetStatus");
    if (second.progress == kSecondProgressProbe) reading.progress.reset();
  }
  reading.xml = std::move(first.xml);
  if (first.data.Ref().vt != VT_EMPTY) reading.data = ByteArrayCopy(first.data.Ref());
  return reading;
}

bool StartsWithHeader(const ByteString& wbxml) {
  return wbxml::StartsWithHeader(reinterpret_cast<const BYTE*>(wbxml.data()), wbxml.size());
}

void WarnOfOpenElements(const ByteString& wbxml, const std::string& source, Warnings& warnings) {
  const StreamEnd end = OpenElementsAtEnd(wbxml);
  if (end.openElements > 0) {
    warnings.Add(source, std::to_string(end.openElements) +
                             " element(s) left open at the end of the stream, "
                             "innermost " +
                             end.innermost + ": the text lacks their end tags");
  }
}

}  // namespace kestrune::cli
