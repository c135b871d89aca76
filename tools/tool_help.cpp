#include "tools/tool_help.h"

#include <cstdio>

namespace kestrune::cli {

const std::string_view kToolVersion = KESTRUNE_VERSION;
const std::string_view kToolVersionDate = KESTRUNE_VERSION_DATE;

const std::string_view kToolSummary = "convert, build and examine WBXML documents of the Vornal dialect";

const std::string_view kExitCodes = R"(Exit codes:
  0  success (warnings, if any, are on stderr)
  1  internal failure: the component cannot be created, or memory ran out
  2  bad usage: unknown command or option, a missing or bad argument, binary
     output to a terminal
  3  unreadable input or unwritable output
  4  conversion failure: text that is not valid UTF-8 or UTF-16, empty or
     malformed WBXML, a component call that failed (the message names the
     call and its HRESULT), or a warning under --strict
)";

const std::string_view kToolUsage = R"(Usage: kestrune COMMAND [ARGUMENTS]
       kestrune help [COMMAND]
       kestrune --version
)";

const std::string_view kToolDescription = R"(Converts, builds and examines WBXML documents of the Vornal dialect through
the Kestrune component. Input comes from a FILE argument or stdin (-),
output goes to stdout or to the file that -o names; binary output is never
written to a terminal. A failure is one line on stderr and leaves no new or
changed file; a warning is a line on stderr and does not change the exit
code.
)";

const std::string_view kExamples = R"(Examples:
  Encode a command, and list the WBXML token by token:
    kestrune encode command.xml -o command.wbxml
    kestrune execute '<ListDataOwners/>' | kestrune dump
  Split a file into packages of at most 64 KiB, and join them again as
  the device does:
    kestrune supply --xml '<SID>7</SID>' --id 3 --max 65536 data.bin -o out
    kestrune reassemble out -o copy.bin
  Build a device's reply with a payload, and read it as a host does:
    kestrune reply --id 3 --progress 100 --data result.bin -o reply.wbxml
    kestrune status reply.wbxml --data-out result.bin
  The elements of a stream, in a script:
    kestrune dump --json reply.wbxml | jq '.items[] | select(.kind == "tag")'
)";

const std::vector<const Command*>& Commands() {
  static const std::vector<const Command*> commands = {
      &kEncodeCommand,      &kDecodeCommand, &kDumpCommand,   &kExecuteCommand, &kGetStatusCommand,
      &kRequestDataCommand, &kSupplyCommand, &kStatusCommand, &kReplyCommand,   &kReassembleCommand,
  };
  return commands;
}

const Command* FindCommand(std::string_view name) {
  for (const Command* command : Commands()) {
    if (command->name == name) return command;
  }
  return nullptr;
}

std::string ToolHelp() {
  std::string text = std::string(kToolUsage) + "\n" + std::string(kToolDescription) + "\nCommands:\n";
  for (const Command* command : Commands()) {
    char line[128];
    std::snprintf(line, sizeof line, "  %-12s %.*s\n", std::string(command->name).c_str(),
                  static_cast<int>(command->summary.size()), command->summary.data());
    text += line;
  }
  text += "\n'kestrune help COMMAND' or 'kestrune COMMAND --help' describes a command.\n\n";
  text += kExamples;
  text += "\n";
  text += kExitCodes;
  return text;
}

std::string CommandHelp(const Command& command) { return std::string(command.help) + "\n" + std::string(kExitCodes); }

}  // namespace kestrune::cli
