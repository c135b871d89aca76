// kestrune execute, getstatus and requestdata: one request package each.
#include "tools/call_result.h"
#include "tools/command.h"
#include "tools/file_output.h"
#include "tools/kestrune_component.h"
#include "tools/variant_bytes.h"
#include "tools/xml_text.h"

namespace kestrune::cli {
namespace {

// Why a builder fails with E_FAIL for the XML it was given.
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

// Runs build, a call that stores a package in its VARIANT, and writes the
// package to output.
template <class Build>
void WritePackage(const std::string& output, const std::string& source, std::string_view call, FailureHints hints,
                  Build&& build) {
  const ComPtr<IKestrune> kestrune = CreateKestrune();
  ScopedVariant package;
  CheckCall(build(kestrune, package.Get()), source, call, hints);
  WriteOutput(output, BytesOf(package.Ref()));
}

UniqueBstr XmlBstr(const std::string& argument) { return UniqueBstr::Copy(XmlFromArgument(argument)); }

void RunExecute(const Arguments& arguments) {
  const std::string output = PackageOutput(arguments);
  const std::string& argument = arguments.Positionals()[0];
  const UniqueBstr xml = XmlBstr(argument);
  WritePackage(output, XmlArgumentName(argument), "CreateExecutePackage", {{E_FAIL, XmlRejected("Execute")}},
               [&](const ComPtr<IKestrune>& kestrune, VARIANT* package) {
                 return kestrune->CreateExecutePackage(xml.Get(), package);
               });
}

void RunGetStatus(const Arguments& arguments) {
  const std::string output = PackageOutput(arguments);
  const ULONG id = arguments.Positionals().empty() ? 0 : ParseUnsigned32(arguments.Positionals()[0], "ID");
  WritePackage(output, "ID " + std::to_string(id), "CreateGetStatusPackage", {},
               [&](const ComPtr<IKestrune>& kestrune, VARIANT* package) {
                 return kestrune->CreateGetStatusPackage(id, package);
               });
}

void RunRequestData(const Arguments& arguments) {
  const std::string output = PackageOutput(arguments);
  const std::string& argument = arguments.Positionals()[0];
  const ULONG id = ParseUnsigned32(arguments.ValueOr("--id", "0"), "--id");
  const UniqueBstr xml = XmlBstr(argument);
  WritePackage(output, XmlArgumentName(argument), "CreateRequestDataPackage",
               {{E_FAIL, XmlRejected("RequestData", ", or the XML holds a Data element with start and end tags "
                                                    "(write <Data/>)")}},
               [&](const ComPtr<IKestrune>& kestrune, VARIANT* package) {
                 return kestrune->CreateRequestDataPackage(xml.Get(), id, package);
               });
}

}  // namespace

const Command kExecuteCommand{
    "execute",
    "build an Execute package (CreateExecutePackage)",
    R"(Usage: kestrune execute XML [-o OUT|-]

Builds the package <Vornal><Execute>XML</Execute></Vornal> with the
component's CreateExecutePackage. XML is the text itself, or @FILE to read
it from FILE (@-: stdin) as encode reads its input. The content of a
<Data>...</Data> element becomes as many filler bytes as it has UTF-16 units.

Options:
  -o OUT   write the package to OUT instead of stdout (which must not be a
           terminal)
)",
    {{"-o", true}},
    1,
    1,
    RunExecute,
};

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

const Command kRequestDataCommand{
    "requestdata",
    "build a RequestData package (CreateRequestDataPackage)",
    R"(Usage: kestrune requestdata XML [--id ID] [-o OUT|-]

Builds the package <Vornal><Execute><ID>ID</ID><RequestData>XML</RequestData>
</Execute></Vornal> with the component's CreateRequestDataPackage. XML is the
text itself, or @FILE to read it from FILE (@-: stdin). A Data element in XML
must be written <Data/>.

Options:
  --id ID  the task ID, a decimal number; 0 (the default) writes no ID
  -o OUT   write the package to OUT instead of stdout (which must not be a
           terminal)
)",
    {{"--id", true}, {"-o", true}},
    1,
    1,
    RunRequestData,
};

}  // namespace kestrune::cli
