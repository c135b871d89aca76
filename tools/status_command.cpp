// kestrune status: reads a status reply.
#include <string>

#include "engine/utf8.h"
#include "tools/command.h"
#include "tools/exit_status.h"
#include "tools/file_input.h"
#include "tools/file_output.h"
#include "tools/json_text.h"
#include "tools/wbxml_reading.h"
#include "tools/xml_indent.h"

namespace kestrune::cli {
namespace {

std::string TextReport(const ReplyReading& reply, bool indent) {
  std::string report = "Task ID: " + std::to_string(reply.taskId) + "\n";
  report += "Progress: " +
            (reply.progress ? std::to_string(*reply.progress) : std::string("none (no Results/Progress/Value)")) + "\n";
  report += "Data: " + (reply.data ? std::to_string(reply.data->size()) + " bytes" : std::string("none")) + "\n";
  if (indent) return report + IndentXml(ToUtf8(reply.xml.View()));
  AppendUtf8(reply.xml.View(), report);
  report += '\n';
  return report;
}

// Here an absent and an empty payload both give a dataSize of 0, unlike in the text report, while
// a missing progress is null. Only the XML needs escaping; the other values are numbers or null.
std::string JsonReport(const ReplyReading& reply) {
  return "{\"taskId\": " + std::to_string(reply.taskId) +
         ", \"progress\": " + (reply.progress ? std::to_string(*reply.progress) : std::string("null")) +
         ", \"dataSize\": " + std::to_string(reply.data ? reply.data->size() : 0) +
         ", \"xml\": " + JsonString(ToUtf8(reply.xml.View())) + "}\n";
}

// The option checks come before the input is read, so that a wrong combination fails at once
// instead of after waiting for stdin.
void RunStatus(const Arguments& arguments) {
  const std::string output = arguments.ValueOr("-o", "-");
  const std::string dataOut = PayloadOutput(arguments, output);
  const bool json = arguments.Has("--json");
  if (json && arguments.Has("--indent")) throw CliError(ExitCode::kUsage, "--json and --indent exclude each other");
  const std::string input = arguments.InputOrStdin();
  const ReplyReading reply = ReadReply(ReadWholeInput(input), DisplayName(input));
  // The report is complete before an output is opened, so a reply that cannot be read leaves
  // existing files as they were.
  const std::string report = json ? JsonReport(reply) : TextReport(reply, arguments.Has("--indent"));
  if (dataOut.empty()) return WriteOutput(output, report);
  // OutputContent only views its bytes, so payload and report must live until WriteOutputs
  // returns. A reply without Data still writes FILE, as an empty file.
  const ByteString payload = reply.data.value_or(ByteString());
  WriteOutputs({{dataOut, payload}, {output, report}});
}

}  // namespace

// The option rules cannot say that --json and --indent exclude each other; RunStatus checks that
// itself.
const Command kStatusCommand{
    "status",
    "read a status reply (GetStatus)",
    R"(Usage: kestrune status [REPLY|-] [-o OUT|-] [--indent | --json]
                       [--data-out FILE|-]

Reads a WBXML status reply with the component's GetStatus and prints the
task ID, the progress value ("none" when the reply has no
Results/Progress/Value under the task's first child other than ID), the size
of the Data payload, and the reply as XML. Without REPLY, or with -, stdin
is read. A reply that cannot be read fails with the call that failed and its
result: ConvertToXML for a malformed stream, GetStatus for XML that is not
well-formed or lacks Status/Task and its ID.

Options:
  -o OUT           write the report to OUT instead of stdout
  --indent         print the XML one element per line, indented
  --json           print one JSON object instead, for scripts:
                   {"taskId": N, "progress": N or null, "dataSize": N,
                    "xml": "TEXT"}
  --data-out FILE  write the bytes of the Data payload to FILE (empty when
                   there is none; -: stdout, when -o is given)
)",
    {{"-o", true}, {"--indent", false}, {"--json", false}, {"--data-out", true}},
    0,
    1,
    RunStatus,
};

}  // namespace kestrune::cli
