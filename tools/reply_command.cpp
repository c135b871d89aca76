// kestrune reply: a status reply as a device sends it, for testing hosts.
// The XML goes through the component's ConvertToWBXML; the payload never
// passes through XML text: it takes the place of the empty Data element
// that the encoded reply ends with.
#include <cstdint>
#include <limits>
#include <optional>

#include "engine/utf8.h"
#include "engine/wbxml_framing.h"
#include "tools/call_result.h"
#include "tools/command.h"
#include "tools/exit_status.h"
#include "tools/file_input.h"
#include "tools/file_output.h"
#include "tools/kestrune_component.h"
#include "tools/variant_bytes.h"
#include "tools/warnings.h"
#include "tools/xml_findings.h"
#include "tools/xml_text.h"

namespace kestrune::cli {
namespace {

// GetStatus reads the reply's numbers as signed 32-bit: larger ones would not read back.
constexpr std::uint32_t kMaxReplyNumber = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t kMaxReplyBytes = std::numeric_limits<std::int32_t>::max();
// <Data/> and the ENDs of Install, Task, Status and Vornal, as the encoder writes them.
constexpr std::string_view kEncodedTail = "\x0C\x01\x01\x01\x01";

struct ReplyText {
  std::string open;  // up to where XML goes
  std::string close;
};

ReplyText Framing(std::uint32_t id, std::optional<std::uint32_t> progress, bool withData) {
  ReplyText text;
  text.open = "<Vornal><Status><Task><ID>" + std::to_string(id) + "</ID><Install>";
  if (progress) text.open += "<Results><Progress><Value>" + std::to_string(*progress) + "</Value></Progress></Results>";
  text.close = std::string(withData ? "<Data/>" : "") + "</Install></Task></Status></Vornal>";
  return text;
}

void RunReply(const Arguments& arguments) {
  const std::uint32_t id = ParseUnsigned32(arguments.Required("--id"), "--id", 0, kMaxReplyNumber);
  std::optional<std::uint32_t> progress;
  if (arguments.Has("--progress"))
    progress = ParseUnsigned32(arguments.Required("--progress"), "--progress", 0, kMaxReplyNumber);
  const std::string xmlArgument = arguments.ValueOr("--xml", "");
  const std::string dataPath = arguments.ValueOr("--data", "");
  if (arguments.Has("--data") && dataPath.empty())
    throw CliError(ExitCode::kUsage, "option '--data' needs a file name or -");
  if (dataPath == "-" && xmlArgument == "@-")
    throw CliError(ExitCode::kUsage, "stdin cannot give both XML and the payload");
  const std::string output = arguments.ValueOr("-o", "-");
  RefuseBinaryToTerminal(output);

  const OleString fragment = XmlFromArgument(xmlArgument);
  const std::string source = XmlArgumentName(xmlArgument);
  const ByteString payload = arguments.Has("--data") ? ReadWholeInput(dataPath) : ByteString();
  const ReplyText framing = Framing(id, progress, arguments.Has("--data"));
  OleString text = FromUtf8(framing.open);
  text += fragment;
  AppendUtf16(framing.close, text);

  const UniqueBstr xml = UniqueBstr::Copy(text);
  const ComPtr<IKestrune> kestrune = CreateKestrune();
  ScopedVariant wbxml;
  const HRESULT hr = kestrune->ConvertToWBXML(xml.Get(), wbxml.Get());
  const XmlPlacement placement{framing.open, framing.close, true};
  CheckXmlCall(hr, source, "ConvertToWBXML", fragment, placement,
               "the reply's text with the XML inside Install is " + std::string(kXmlDoesNotLoad));
  Warnings warnings("reply", arguments.Has("--strict"));
  WarnOfDroppedXml(fragment, placement, source, warnings);
  const ByteString encoded = ByteArrayCopy(wbxml.Ref());
  if (!arguments.Has("--data")) {
    warnings.Release();
    return WriteOutput(output, encoded);
  }
  // A Data element with content in XML makes every Data a placeholder of its size.
  if (encoded.size() < kEncodedTail.size() ||
      encoded.compare(encoded.size() - kEncodedTail.size(), kEncodedTail.size(), kEncodedTail) != 0) {
    throw CliError(ExitCode::kConversion, source +
                                              ": a Data element in XML must be empty (<Data/>); the payload "
                                              "comes from --data");
  }
  const ByteString head = encoded.substr(0, encoded.size() - kEncodedTail.size()) + "\x4C\xC3" +
                          wbxml::AppendMbUInt32(static_cast<std::int32_t>(payload.size()));
  const std::string_view tail = "\x01\x01\x01\x01\x01";  // the ENDs of Data, Install, Task, Status, Vornal
  if (head.size() + payload.size() + tail.size() > kMaxReplyBytes) {
    throw CliError(ExitCode::kConversion, DisplayName(dataPath) + ": the reply would be larger than " +
                                              std::to_string(kMaxReplyBytes) + " bytes, the most GetStatus takes");
  }
  warnings.Release();
  OutputFile out(output);
  out.Write(head);
  out.Write(payload);
  out.Write(tail);
  out.Commit();
}

}  // namespace

const Command kReplyCommand{
    "reply",
    "build a status reply as a device sends it",
    R"(Usage: kestrune reply --id ID [--progress N] [--data FILE|-] [--xml XML]
                      [-o OUT|-] [--strict]

Builds the WBXML status reply that a device sends for task ID, for testing
a host without a device; 'kestrune status' reads back what was put in. The
reply is

  <Vornal><Status><Task><ID>ID</ID><Install>
    <Results><Progress><Value>N</Value></Progress></Results>  (with --progress)
    XML                                                       (with --xml)
    <Data>the bytes of FILE</Data>                            (with --data)
  </Install></Task></Status></Vornal>

without the line breaks and spaces. The XML is encoded with the component's
ConvertToWBXML; the payload never passes through XML text: its bytes are
the OPAQUE of the Data element. XML that does not load fails, and what the
reply does not carry is warned of, as for execute.

Options:
  --id ID          the task ID, a decimal number from 0 to 2147483647 (the
                   largest number GetStatus reads back)
  --progress N     the progress value, from 0 to 2147483647; without it the
                   reply has no Results
  --data FILE      the payload, the bytes of FILE (-: stdin); without it the
                   reply has no Data element
  --xml XML        more content of Install, after Results: the text, or
                   @FILE to read it (@-: stdin); a Data element in it must be
                   written <Data/>
  -o OUT           write the reply to OUT instead of stdout (which must not
                   be a terminal)
  --strict         fail (exit code 4) instead of warning, writing nothing
)",
    {{"--id", true}, {"--progress", true}, {"--data", true}, {"--xml", true}, {"-o", true}, {"--strict", false}},
    0,
    0,
    RunReply,
};

}  // namespace kestrune::cli
