// kestrune decode: WBXML to XML text.
#include <cstdint>
#include <cstdio>

#include "engine/utf8.h"
#include "tools/batch_outputs.h"
#include "tools/command.h"
#include "tools/exit_status.h"
#include "tools/file_input.h"
#include "tools/file_output.h"
#include "tools/json_text.h"
#include "tools/terminal.h"
#include "tools/wbxml_reading.h"
#include "tools/xml_indent.h"

namespace kestrune::cli {
namespace {

// A file or a terminal gets whole lines; a pipe gets the text exactly.
bool NeedsLineEnd(const std::string& output, const ByteString& text) {
  return (output != "-" || IsTerminal(stdout)) && !text.empty() && text.back() != '\n';
}

enum class TextForm { kAsGiven, kIndented, kJson };

ByteString Formatted(ByteString xml, TextForm form) {
  if (form == TextForm::kJson) return "{\"xml\": " + JsonString(xml) + "}\n";
  return form == TextForm::kIndented ? IndentXml(xml) : xml;
}

// The first byte of a text file, past white space and a UTF-8 byte order mark.
bool LooksLikeXml(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && bytes[first] == '<';
}

// The component reads any bytes; a stream without the header is refused
// here, since it is most often a wrong file.
void RefuseForeignHeader(const ByteString& wbxml, const std::string& source) {
  if (wbxml.empty() || StartsWithHeader(wbxml)) return;
  throw CliError(ExitCode::kConversion,
                 source + ": not a WBXML stream of the dialect: it does not begin with the header 02 81 0F 6A 00 (" +
                     (LooksLikeXml(wbxml) ? "this looks like XML; did you mean encode? " : "see 'kestrune dump'; ") +
                     "--any-header decodes it anyway)");
}

struct DecodeOptions {
  std::string dataOut;  // empty without --data-out
  TextForm form;
  bool anyHeader;
};

void Decode(const Conversion& conversion, const DecodeOptions& options, Warnings& warnings) {
  const std::string source = DisplayName(conversion.input);
  const ByteString wbxml = ReadWholeInput(conversion.input);
  if (!options.anyHeader) RefuseForeignHeader(wbxml, source);
  std::optional<ByteString> data;
  ByteString xml;
  if (options.dataOut.empty()) {
    xml = ConvertToXml(wbxml, source);
  } else {
    ReplyReading reply = ReadReply(wbxml, source);
    xml = ToUtf8(reply.xml.View());
    data = std::move(reply.data);
  }
  WarnOfOpenElements(wbxml, source, warnings);
  warnings.Release();
  ByteString text = Formatted(std::move(xml), options.form);
  const std::string_view lineEnd = NeedsLineEnd(conversion.output, text) ? "\n" : "";
  if (options.dataOut.empty()) {
    OutputFile out(conversion.output);
    out.Write(text);
    out.Write(lineEnd);
    return out.Commit();
  }
  text += lineEnd;
  WriteOutputs({{options.dataOut, data ? std::string_view(*data) : std::string_view()}, {conversion.output, text}});
  if (!data) {
    std::fprintf(stderr, "kestrune decode: note: %s: no Data payload, %s is empty\n", source.c_str(),
                 DisplayName(options.dataOut).c_str());
  }
}

void RunDecode(const Arguments& arguments) {
  const std::string output = arguments.ValueOr("-o", "-");
  const std::string dataOut = PayloadOutput(arguments, output);
  if (!dataOut.empty() && IsBatch(arguments.Positionals(), output)) {
    throw CliError(ExitCode::kUsage, "--data-out takes one FILE, not a directory of outputs");
  }
  if (arguments.Has("--json") && arguments.Has("--indent")) {
    throw CliError(ExitCode::kUsage, "--json and --indent exclude each other");
  }
  const TextForm form = arguments.Has("--json")     ? TextForm::kJson
                        : arguments.Has("--indent") ? TextForm::kIndented
                                                    : TextForm::kAsGiven;
  Warnings warnings("decode", arguments.Has("--strict"));
  const DecodeOptions options{dataOut, form, arguments.Has("--any-header")};
  for (const Conversion& conversion : PlanConversions(arguments.Positionals(), output, ".xml")) {
    Decode(conversion, options, warnings);
  }
}

}  // namespace

const Command kDecodeCommand{
    "decode",
    "WBXML to XML text (ConvertToXML)",
    R"(Usage: kestrune decode [FILE...|-] [-o OUT|-] [--indent | --json]
                       [--data-out FILE|-] [--any-header] [--strict]

Converts a WBXML stream to XML text with the component's ConvertToXML and
writes it as UTF-8. Written to a file or a terminal, the text ends with a
line break; written to a pipe or a redirected stdout, it is exactly what the
component gives. Without FILE, or with -, stdin is read. The payload of a
Data element is left out of the text.

A stream that does not begin with the dialect's header 02 81 0F 6A 00 is
refused (exit code 4; most often it is a wrong file, such as XML meant for
encode) unless --any-header is given. A warning on stderr says when the
stream leaves elements open at its end (the text then lacks their end tags).

With several FILEs, or with -o naming a directory, each FILE is decoded to
DIR/NAME.xml (its name with the extension .xml), in order; the first failure
stops the run, and nothing of that FILE is written.

Options:
  -o OUT           write the XML to OUT instead of stdout, or into the
                   directory OUT
  --indent         one element per line, indented, for reading; text stays
                   as it is, so the result encodes to the same WBXML unless
                   an element mixes text and child elements
  --json           write {"xml": "TEXT"} instead, one JSON object and a line
                   break, for scripts
  --data-out FILE  write the bytes of the Data payload to FILE (empty when
                   there is none; -: stdout, when -o is given). The
                   component hands the payload out only through GetStatus,
                   so the stream must be a status reply (Vornal/Status/Task
                   with an ID).
  --any-header     decode a stream that lacks the header all the same, as
                   the component does
  --strict         fail (exit code 4) instead of warning, writing nothing
)",
    {{"-o", true},
     {"--indent", false},
     {"--json", false},
     {"--data-out", true},
     {"--any-header", false},
     {"--strict", false}},
    0,
    SIZE_MAX,
    RunDecode,
};

}  // namespace kestrune::cli
