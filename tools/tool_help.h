// The tool's commands and help texts: what `kestrune --help` and
// `kestrune COMMAND --help` print, and what the man page is made of.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/command.h"

namespace kestrune::cli {

extern const std::string_view kToolVersion;
extern const std::string_view kToolVersionDate;  // the date of this version, YYYY-MM-DD
extern const std::string_view kToolSummary;      // one line: what the tool is
extern const std::string_view kToolUsage;        // "Usage:" and the tool's own usage lines
extern const std::string_view kToolDescription;  // what the tool does, a paragraph
extern const std::string_view kExamples;         // "Examples:" and commands with what they do
extern const std::string_view kExitCodes;        // "Exit codes:" and the list

// Every command, in the order the help lists them.
const std::vector<const Command*>& Commands();
// The command named name; null when there is none.
const Command* FindCommand(std::string_view name);

// The text of `kestrune --help`.
std::string ToolHelp();
// The text of `kestrune COMMAND --help`.
std::string CommandHelp(const Command& command);

}  // namespace kestrune::cli
