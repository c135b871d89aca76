// kestrune decode: WBXML to XML text.
#include <cstdio>

#include "tools/command.h"
#include "tools/file_input.h"
#include "tools/file_output.h"
#include "tools/wbxml_reading.h"
#include "tools/xml_indent.h"

namespace kestrune::cli {
namespace {

void RunDecode(const Arguments& arguments) {
  const std::string input = arguments.InputOrStdin();
  const std::string output = arguments.ValueOr("-o", "-");
  const std::string dataOut = arguments.FileNameOr("--data-out", "");
  const std::string source = DisplayName(input);
  const ByteString wbxml = ReadWholeInput(input);
  const ByteString xml = ConvertToXml(wbxml, source);
  std::optional<ByteString> data;
  if (!dataOut.empty()) data = ReadReply(wbxml, source).data;
  WriteOutput(output, arguments.Has("--indent") ? IndentXml(xml) : xml);
  if (dataOut.empty()) return;
  if (!data) std::fprintf(stderr, "kestrune decode: note: %s: no Data payload, %s is empty\n", source.c_str(), dataOut.c_str());
  WriteOutput(dataOut, data.value_or(ByteString()));
}

}  // namespace

const Command kDecodeCommand{
    "decode",
    "WBXML to XML text (ConvertToXML)",
    R"(Usage: kestrune decode [FILE|-] [-o OUT|-] [--indent] [--data-out FILE]

Converts a WBXML stream to XML text with the component's ConvertToXML and
writes it as UTF-8, exactly as the component gives it (no line break added).
Without FILE, or with -, stdin is read. The payload of a Data element is
left out of the text.

Options:
  -o OUT           write the XML to OUT instead of stdout
  --indent         one element per line, indented, for reading; text stays
                   as it is, so the result encodes to the same WBXML unless
                   an element mixes text and child elements
  --data-out FILE  write the bytes of the Data payload to FILE (empty when
                   there is none). The component hands the payload out only
                   through GetStatus, so the stream must be a status reply
                   (Vornal/Status/Task with an ID).
)",
    {{"-o", true}, {"--indent", false}, {"--data-out", true}},
    0,
    1,
    RunDecode,
};

}  // namespace kestrune::cli
