// kestrune execute, getstatus and requestdata: one request package each.
#include "tools/call_result.h"
#include "tools/command.h"
#include "tools/file_output.h"
#include "tools/kestrune_component.h"
#include "tools/variant_bytes.h"
#include "tools/warnings.h"
#include "tools/xml_findings.h"
#include "tools/xml_text.h"

namespace kestrune::cli {
namespace {

// Why a builder fails with E_FAIL for the XML it was given, when the parser
// tells nothing more.
std::string XmlRejected(std::string_view element, std::string_view more = "") {
  return "the package's text with the XML inside " + std::string(element) + " is " + std::string(kXmlDoesNotLoad) +
         std::string(more);
}

// The -o file or stdout, checked before any work.
std::string PackageOutput(const Arguments& arguments) {
  const std::string output = arguments.ValueOr("-o", "-");
  RefuseBinaryToTerminal(output);
  return output;
}

// The XML argument of a package command, as the component and the checks take it.
struct XmlArgument {
  explicit XmlArgument(const std::string& argument)
      : source(XmlArgumentName(argument)), text(XmlFromArgument(argument)), bstr(UniqueBstr::Copy(text)) {}
  std::string source;
  OleString text;
  UniqueBstr bstr;
};

// Runs build, a call that stores a package in its VARIANT; explains an
// E_FAIL, warns of what the package drops of xml, and writes the package.
template <class Build>
void WritePackage(const Arguments& arguments, const std::string& source, const XmlArgument* xml,
                  std::string_view command, std::string_view call, XmlPlacement placement, std::string_view fallback,
                  Build&& build) {
  const std::string output = PackageOutput(arguments);
  const ComPtr<IKestrune> kestrune = CreateKestrune();
  ScopedVariant package;
  const HRESULT hr = build(kestrune, package.Get());
  if (xml == nullptr) {
    CheckCall(hr, source, call);
  } else {
    CheckXmlCall(hr, source, call, xml->text, placement, fallback);
    Warnings warnings(command, arguments.Has("--strict"));
    WarnOfDroppedXml(xml->text, placement, source, warnings);
    warnings.Release();
  }
  WriteOutput(output, ByteArrayCopy(package.Ref()));
}

void RunExecute(const Arguments& arguments) {
  const XmlArgument xml(arguments.Positionals()[0]);
  WritePackage(arguments, xml.source, &xml, "execute", "CreateExecutePackage",
               XmlPlacement{"<Vornal><Execute>", "</Execute></Vornal>", true}, XmlRejected("Execute"),
               [&](const ComPtr<IKestrune>& kestrune, VARIANT* package) {
                 return kestrune->CreateExecutePackage(xml.bstr.Get(), package);
               });
}

void RunGetStatus(const Arguments& arguments) {
  const ULONG id = arguments.Positionals().empty() ? 0 : ParseUnsigned32(arguments.Positionals()[0], "the task ID");
  WritePackage(arguments, "ID " + std::to_string(id), nullptr, "getstatus", "CreateGetStatusPackage", kWholeDocument,
               "", [&](const ComPtr<IKestrune>& kestrune, VARIANT* package) {
                 return kestrune->CreateGetStatusPackage(id, package);
               });
}

void RunRequestData(const Arguments& arguments) {
  const ULONG id = ParseUnsigned32(arguments.ValueOr("--id", "0"), "--id");
  const XmlArgument xml(arguments.Positionals()[0]);
  WritePackage(arguments, xml.source, &xml, "requestdata", "CreateRequestDataPackage",
               XmlPlacement{"<Vornal><Execute><RequestData>", "</RequestData></Execute></Vornal>", false},
               XmlRejected("RequestData"), [&](const ComPtr<IKestrune>& kestrune, VARIANT* package) {
                 return kestrune->CreateRequestDataPackage(xml.bstr.Get(), id, package);
               });
}

}  // namespace

// In the option rules, true marks an option that takes a value. The two numbers are the least and
// the most positionals; ParseCommandLine enforces them, so RunExecute can read Positionals()[0]
// without a test.
const Command kExecuteCommand{
    "execute",
    "build an Execute package (CreateExecutePackage)",
    R"(Usage: kestrune execute XML [-o OUT|-] [--strict]

Builds the package <Vornal><Execute>XML</Execute></Vornal> with the
component's CreateExecutePackage. XML is the text itself, or @FILE to read
it from FILE (@-: stdin) as encode reads its input. The content of a
<Data>...</Data> element becomes as many filler bytes as it has UTF-16 units.
XML that does not load fails with its line, column and the parser's reason
where they can be told; a warning names what the package does not carry
(attributes, element names outside the code page).

Options:
  -o OUT    write the package to OUT instead of stdout (which must not be a
            terminal)
  --strict  fail (exit code 4) instead of warning, writing nothing
)",
    {{"-o", true}, {"--strict", false}},
    1,
    1,
    RunExecute,
};

// The minimum of 0 makes the ID optional, which is why RunGetStatus tests for an empty list. There
// is no --strict, as there is no XML of which a part could be dropped.
const Command kGetStatusCommand{
    "getstatus",
    "build a GetStatus package (CreateGetStatusPackage)",
    R"(Usage: kestrune getstatus [ID] [-o OUT|-]

Builds the package that asks for the status of task ID (a decimal number),
or of all tasks when ID is 0 or left out, with the component's
CreateGetStatusPackage.

Options:
  -o OUT   write the package to OUT instead of stdout (which must not be a
           terminal)
)",
    {{"-o", true}},
    0,
    1,
    RunGetStatus,
};

// The task ID is an option here, not a positional as in getstatus; a second positional is refused
// as unexpected.
const Command kRequestDataCommand{
    "requestdata",
    "build a RequestData package (CreateRequestDataPackage)",
    R"(Usage: kestrune requestdata XML [--id ID] [-o OUT|-] [--strict]

Builds the package <Vornal><Execute><ID>ID</ID><RequestData>XML</RequestData>
</Execute></Vornal> with the component's CreateRequestDataPackage. XML is the
text itself, or @FILE to read it from FILE (@-: stdin). A Data element in XML
must be written <Data/>. Failures and warnings are told as for execute.

Options:
  --id ID   the task ID, a decimal number; 0 (the default) writes no ID
  -o OUT    write the package to OUT instead of stdout (which must not be a
            terminal)
  --strict  fail (exit code 4) instead of warning, writing nothing
)",
    {{"--id", true}, {"-o", true}, {"--strict", false}},
    1,
    1,
    RunRequestData,
};

}  // namespace kestrune::cli
