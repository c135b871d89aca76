// kestrune decode: WBXML to XML text.
#include <cstdint>
#include <cstdio>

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
ByteString TextFor(const std::string& output, ByteString text) {
  if ((output != "-" || IsTerminal(stdout)) && !text.empty() && text.back() != '\n') text += '\n';
  return text;
}

enum class TextForm { kAsGiven, kIndented, kJson };

ByteString Formatted(const ByteString& xml, TextForm form) {
  if (form == TextForm::kJson) return "{\"xml\": " + JsonString(xml) + "}\n";
  return form == TextForm::kIndented ? IndentXml(xml) : xml;
}

void Decode(const Conversion& conversion, const std::string& dataOut, TextForm form, Warnings& warnings) {
  const std::string source = DisplayName(conversion.input);
  const ByteString wbxml = ReadWholeInput(conversion.input);
  const ByteString xml = ConvertToXml(wbxml, source);
  std::optional<ByteString> data;
  if (!dataOut.empty()) data = ReadReply(wbxml, source).data;
  WarnOfIncompleteStream(wbxml, source, warnings);
  warnings.Release();
  const ByteString text = TextFor(conversion.output, Formatted(xml, form));
  if (dataOut.empty()) return WriteOutput(conversion.output, text);
  const ByteString payload = data.value_or(ByteString());
  WriteOutputs({{dataOut, payload}, {conversion.output, text}});
  if (!data) {
    std::fprintf(stderr, "kestrune decode: note: %s: no Data payload, %s is empty\n", source.c_str(),
                 DisplayName(dataOut).c_str());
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
  const TextForm form = arguments.Has("--json") ? TextForm::kJson
                        : arguments.Has("--indent") ? TextForm::kIndented
                                                    : TextForm::kAsGiven;
  Warnings warnings("decode", arguments.Has("--strict"));
  for (const Conversion& conversion : PlanConversions(arguments.Positionals(), output, ".xml")) {
    Decode(conversion, dataOut, form, warnings);
  }
}

}  // namespace

const Command kDecodeCommand{
    "decode",
    "WBXML to XML text (ConvertToXML)",
    R"(Usage: kestrune decode [FILE...|-] [-o OUT|-] [--indent | --json]
                       [--data-out FILE|-] [--strict]

Converts a WBXML stream to XML text with the component's ConvertToXML and
writes it as UTF-8. Written to a file or a terminal, the text ends with a
line break; written to a pipe or a redirected stdout, it is exactly what the
component gives. Without FILE, or with -, stdin is read. The payload of a
Data element is left out of the text.

A warning on stderr says when the stream does not begin with the dialect's
header 02 81 0F 6A 00, or leaves elements open at its end (the text then
lacks their end tags).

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
  --strict         fail (exit code 4) instead of warning, writing nothing
)",
    {{"-o", true}, {"--indent", false}, {"--json", false}, {"--data-out", true}, {"--strict", false}},
    0,
    SIZE_MAX,
    RunDecode,
};

}  // namespace kestrune::cli
