// kestrune encode: XML text to WBXML.
#include <cstdint>

#include "tools/batch_outputs.h"
#include "tools/call_result.h"
#include "tools/command.h"
#include "tools/file_input.h"
#include "tools/file_output.h"
#include "tools/kestrune_component.h"
#include "tools/variant_bytes.h"
#include "tools/xml_findings.h"
#include "tools/xml_text.h"

namespace kestrune::cli {
namespace {

void Encode(const Conversion& conversion, Warnings& warnings) {
  const std::string source = DisplayName(conversion.input);
  const OleString text = DecodeXmlText(ReadWholeInput(conversion.input), source);
  const UniqueBstr xml = UniqueBstr::Copy(text);
  const ComPtr<IKestrune> kestrune = CreateKestrune();
  ScopedVariant wbxml;
  const HRESULT hr = kestrune->ConvertToWBXML(xml.Get(), wbxml.Get());
  CheckXmlCall(hr, source, "ConvertToWBXML", text, kWholeDocument, "the text is " + std::string(kXmlDoesNotLoad));
  const ByteString bytes = BytesOf(wbxml.Ref());
  WarnOfDroppedXml(text, kWholeDocument, source, warnings);
  warnings.Release();
  WriteOutput(conversion.output, bytes);
}

void RunEncode(const Arguments& arguments) {
  const std::string output = arguments.ValueOr("-o", "-");
  RefuseBinaryToTerminal(output);
  Warnings warnings("encode", arguments.Has("--strict"));
  for (const Conversion& conversion : PlanConversions(arguments.Positionals(), output, ".wbxml")) {
    Encode(conversion, warnings);
  }
}

}  // namespace

const Command kEncodeCommand{
    "encode",
    "XML text to WBXML (ConvertToWBXML)",
    R"(Usage: kestrune encode [FILE...|-] [-o OUT|-] [--strict]

Converts XML text of the Vornal dialect to WBXML with the component's
ConvertToWBXML. FILE holds UTF-8 text, with or without a byte order mark,
or UTF-16 text with one; without FILE, or with -, stdin is read. The content
of the first <Data> element becomes a Data placeholder of filler bytes.
The root element is encoded: an XML declaration, comments and processing
instructions around it give no bytes.
Text that does not load fails with its line, column and the parser's reason
where they can be told.

A warning on stderr names what the WBXML does not carry: each attribute
(with its element), each element name outside the code page (it goes out
as token 0x00, which general WBXML readers misread), and a root element
other than Vornal.

With several FILEs, or with -o naming a directory, each FILE is encoded to
DIR/NAME.wbxml (its name with the extension .wbxml), in order; the first
failure stops the run, and nothing of that FILE is written.

Options:
  -o OUT    write the WBXML to OUT instead of stdout (-: stdout, which must
            not be a terminal), or into the directory OUT
  --strict  fail (exit code 4) instead of warning, writing nothing
)",
    {{"-o", true}, {"--strict", false}},
    0,
    SIZE_MAX,
    RunEncode,
};

}  // namespace kestrune::cli
