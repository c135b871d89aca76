// kestrune encode: XML text to WBXML.
#include "tools/call_result.h"
#include "tools/command.h"
#include "tools/file_input.h"
#include "tools/file_output.h"
#include "tools/kestrune_component.h"
#include "tools/variant_bytes.h"
#include "tools/xml_text.h"

namespace kestrune::cli {
namespace {

void RunEncode(const Arguments& arguments) {
  const std::string input = arguments.InputOrStdin();
  const std::string output = arguments.ValueOr("-o", "-");
  RefuseBinaryToTerminal(output);
  const std::string source = DisplayName(input);
  const OleString text = DecodeXmlText(ReadWholeInput(input), source);
  const UniqueBstr xml = UniqueBstr::Copy(text);
  const ComPtr<IKestrune> kestrune = CreateKestrune();
  ScopedVariant wbxml;
  CheckCall(kestrune->ConvertToWBXML(xml.Get(), wbxml.Get()), source, "ConvertToWBXML",
            {{E_FAIL, "the text is " + std::string(kXmlDoesNotLoad) + ", or \"</Data>\" comes before \"<Data>\""}});
  WriteOutput(output, BytesOf(wbxml.Ref()));
}

}  // namespace

const Command kEncodeCommand{
    "encode",
    "XML text to WBXML (ConvertToWBXML)",
    R"(Usage: kestrune encode [FILE|-] [-o OUT|-]

Converts XML text of the Vornal dialect to WBXML with the component's
ConvertToWBXML. FILE holds UTF-8 text, with or without a byte order mark,
or UTF-16 text with one; without FILE, or with -, stdin is read. The content
of the first <Data> element becomes a Data placeholder of filler bytes.
The root element is encoded: an XML declaration, comments and processing
instructions around it give no bytes.

Options:
  -o OUT   write the WBXML to OUT instead of stdout (-: stdout, which must
           not be a terminal)
)",
    {{"-o", true}},
    0,
    1,
    RunEncode,
};

}  // namespace kestrune::cli
