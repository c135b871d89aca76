// kestrune status: reads a status reply.
#include <string>

#include "engine/utf8.h"
#include "tools/command.h"
#include "tools/file_input.h"
#include "tools/file_output.h"
#include "tools/wbxml_reading.h"
#include "tools/xml_indent.h"

namespace kestrune::cli {
namespace {

std::string Report(const ReplyReading& reply, bool indent) {
  std::string report = "Task ID: " + std::to_string(reply.taskId) + "\n";
  report += "Progress: " +
            (reply.progress ? std::to_string(*reply.progress) : std::string("none (no Results/Progress/Value)")) + "\n";
  report += "Data: " + (reply.data ? std::to_string(reply.data->size()) + " bytes" : std::string("none")) + "\n";
  const ByteString xml = ToUtf8(reply.xml.View());
  report += indent ? IndentXml(xml) : xml + "\n";
  return report;
}

void RunStatus(const Arguments& arguments) {
  const std::string dataOut = arguments.FileNameOr("--data-out", "");
  const std::string input = arguments.InputOrStdin();
  const ReplyReading reply = ReadReply(ReadWholeInput(input), DisplayName(input));
  WriteOutput("-", Report(reply, arguments.Has("--indent")));
  if (!dataOut.empty()) WriteOutput(dataOut, reply.data.value_or(ByteString()));
}

}  // namespace

const Command kStatusCommand{
    "status",
    "read a status reply (GetStatus)",
    R"(Usage: kestrune status [REPLY|-] [--indent] [--data-out FILE]

Reads a WBXML status reply with the component's GetStatus and prints the
task ID, the progress value ("none" when the reply has no
Results/Progress/Value under the task's first child other than ID), the size
of the Data payload, and the reply as XML. Without REPLY, or with -, stdin
is read. A reply that cannot be read fails with the call that failed and its
result: ConvertToXML for a malformed stream, GetStatus for XML that is not
well-formed or lacks Status/Task and its ID.

Options:
  --indent         print the XML one element per line, indented
  --data-out FILE  write the bytes of the Data payload to FILE (empty when
                   there is none)
)",
    {{"--indent", false}, {"--data-out", true}},
    0,
    1,
    RunStatus,
};

}  // namespace kestrune::cli
