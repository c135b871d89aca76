// kestrune: the command-line tool over the Kestrune component.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "tools/call_result.h"
#include "tools/command.h"
#include "tools/exit_status.h"

namespace kestrune::cli {
namespace {

const Command* const kCommands[] = {
    &kEncodeCommand,  &kDecodeCommand,      &kDumpCommand,   &kExecuteCommand,
    &kGetStatusCommand, &kRequestDataCommand, &kSupplyCommand, &kStatusCommand,
};

constexpr std::string_view kExitCodes = R"(
Exit codes:
  0  success
  1  internal failure: the component cannot be created, or memory ran out
  2  bad usage: unknown command or option, a missing or bad argument, binary
     output to a terminal
  3  unreadable input or unwritable output
  4  conversion failure: text that is not valid UTF-8 or UTF-16, empty or
     malformed WBXML, or a component call that failed (the message names the
     call and its HRESULT)
)";

void PrintToolHelp() {
  std::fputs(
      "Usage: kestrune COMMAND [ARGUMENTS]\n"
      "\n"
      "Converts, builds and examines WBXML documents of the Vornal dialect through\n"
      "the Kestrune component. Input comes from a FILE argument or stdin (-),\n"
      "output goes to stdout or to the file that -o names; binary output is never\n"
      "written to a terminal. Errors are one line on stderr.\n"
      "\n"
      "Commands:\n",
      stdout);
  for (const Command* command : kCommands) {
    std::fprintf(stdout, "  %-12s %.*s\n", std::string(command->name).c_str(),
                 static_cast<int>(command->summary.size()), command->summary.data());
  }
  std::fputs("\n'kestrune COMMAND --help' describes a command.\n", stdout);
  std::fputs(kExitCodes.data(), stdout);
}

const Command* FindCommand(std::string_view name) {
  for (const Command* command : kCommands) {
    if (command->name == name) return command;
  }
  return nullptr;
}

Arguments ParseCommandLine(const Command& command, const std::vector<std::string>& args) {
  std::vector<OptionRule> options = command.options;
  options.push_back({"--help", false});
  try {
    Arguments arguments = Arguments::Parse(args, options);
    const std::size_t count = arguments.Positionals().size();
    if (!arguments.Has("--help") && (count < command.minPositionals || count > command.maxPositionals)) {
      throw CliError(ExitCode::kUsage, count < command.minPositionals ? "missing argument"
                                                                     : "unexpected argument '" +
                                                                           arguments.Positionals()[command.maxPositionals] +
                                                                           "'");
    }
    return arguments;
  } catch (const CliError& error) {
    throw CliError(error.Code(),
                   std::string(error.what()) + " (see 'kestrune " + std::string(command.name) + " --help')");
  }
}

int RunCommand(const Command& command, const std::vector<std::string>& args) {
  try {
    const Arguments arguments = ParseCommandLine(command, args);
    if (arguments.Has("--help")) {
      std::fwrite(command.help.data(), 1, command.help.size(), stdout);
      std::fputs(kExitCodes.data(), stdout);
      return 0;
    }
    command.run(arguments);
    return 0;
  } catch (const CliError& error) {
    std::fprintf(stderr, "kestrune %s: %s\n", std::string(command.name).c_str(), error.what());
    return static_cast<int>(error.Code());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "kestrune %s: out of memory\n", std::string(command.name).c_str());
  } catch (const HResultException& error) {
    std::fprintf(stderr, "kestrune %s: internal failure: %s\n", std::string(command.name).c_str(),
                 DescribeHresult(error.Error()).c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kestrune %s: internal failure: %s\n", std::string(command.name).c_str(), error.what());
  }
  return static_cast<int>(ExitCode::kInternal);
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::fputs("kestrune: missing command (see 'kestrune --help')\n", stderr);
    return static_cast<int>(ExitCode::kUsage);
  }
  if (args[0] == "--help" || args[0] == "-h") {
    PrintToolHelp();
    return 0;
  }
  const Command* command = FindCommand(args[0]);
  if (command == nullptr) {
    std::fprintf(stderr, "kestrune: unknown command '%s' (see 'kestrune --help')\n", args[0].c_str());
    return static_cast<int>(ExitCode::kUsage);
  }
  return RunCommand(*command, std::vector<std::string>(args.begin() + 1, args.end()));
}

}  // namespace
}  // namespace kestrune::cli

int main(int argc, char** argv) { return kestrune::cli::Run(std::vector<std::string>(argv + 1, argv + argc)); }
