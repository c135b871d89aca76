// What each command of the tool declares: its name, help and options.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "tools/arguments.h"

namespace kestrune::cli {

struct Command {
  std::string_view name;
  std::string_view summary;  // one line for the tool's help
  std::string_view help;     // the command's own --help text
  std::vector<OptionRule> options;
  std::size_t minPositionals;
  std::size_t maxPositionals;
  void (*run)(const Arguments& arguments);  // throws CliError
};

extern const Command kEncodeCommand;
extern const Command kDecodeCommand;
extern const Command kDumpCommand;
extern const Command kExecuteCommand;
extern const Command kGetStatusCommand;
extern const Command kRequestDataCommand;
extern const Command kSupplyCommand;
extern const Command kStatusCommand;
extern const Command kReplyCommand;
extern const Command kReassembleCommand;

}  // namespace kestrune::cli
