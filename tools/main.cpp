// kestrune: the command-line tool over the Kestrune component.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "tools/call_result.h"
#include "tools/exit_status.h"
#include "tools/name_suggestion.h"
#include "tools/process_start.h"
#include "tools/tool_help.h"

namespace kestrune::cli {
namespace {

void Print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

Arguments ParseCommandLine(const Command& command, const std::vector<std::string>& args) {
  std::vector<OptionRule> options = command.options;
  options.push_back({"--help", false});
  try {
    Arguments arguments = Arguments::Parse(args, options);
    const std::size_t count = arguments.Positionals().size();
    if (!arguments.Has("--help") && (count < command.minPositionals || count > command.maxPositionals)) {
      throw CliError(ExitCode::kUsage,
                     count < command.minPositionals
                         ? "missing argument"
                         : "unexpected argument '" + arguments.Positionals()[command.maxPositionals] + "'");
    }
    return arguments;
  } catch (const CliError& error) {
    throw CliError(error.Code(),
                   std::string(error.what()) + " (see 'kestrune " + std::string(command.name) + " --help')");
  }
}

// "; did you mean 'NAME'?" for a name that is no command.
std::string CommandSuggestion(std::string_view typed) {
  std::vector<std::string_view> names = {"help"};
  for (const Command* command : Commands()) names.push_back(command->name);
  return DidYouMean(typed, names);
}

// One line on stderr: "kestrune COMMAND: MESSAGE".
void Report(std::string_view command, const std::string& message) {
  // A string_view need not end in a null character, so its length is passed along as the int that
  // %.*s takes.
  std::fprintf(stderr, "kestrune %.*s: %s\n", static_cast<int>(command.size()), command.data(), message.c_str());
}

int RunCommand(const Command& command, const std::vector<std::string>& args) {
  try {
    const Arguments arguments = ParseCommandLine(command, args);
    if (arguments.Has("--help")) {
      Print(CommandHelp(command));
      return 0;
    }
    command.run(arguments);
    return 0;
  } catch (const CliError& error) {
    Report(command.name, error.what());
    return static_cast<int>(error.Code());
  } catch (const std::bad_alloc&) {
    Report(command.name, "out of memory");
  } catch (const HResultException& error) {
    Report(command.name, error.Error() == E_OUTOFMEMORY ? std::string("out of memory")
                                                        : "internal failure: " + DescribeResult(error.Error()));
  } catch (const std::exception& error) {
    Report(command.name, std::string("internal failure: ") + error.what());
  }
  return static_cast<int>(ExitCode::kInternal);
}

int RunHelp(const std::vector<std::string>& args) {
  if (args.size() > 2) {
    std::fprintf(stderr, "kestrune help: unexpected argument '%s' (see 'kestrune --help')\n", args[2].c_str());
    return static_cast<int>(ExitCode::kUsage);
  }
  if (args.size() == 1) {
    Print(ToolHelp());
    return 0;
  }
  const Command* command = FindCommand(args[1]);
  if (command == nullptr) {
    std::fprintf(stderr, "kestrune help: unknown command '%s'%s (see 'kestrune --help')\n", args[1].c_str(),
                 CommandSuggestion(args[1]).c_str());
    return static_cast<int>(ExitCode::kUsage);
  }
  Print(CommandHelp(*command));
  return 0;
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::fputs("kestrune: missing command (see 'kestrune --help')\n", stderr);
    return static_cast<int>(ExitCode::kUsage);
  }
  if (args[0] == "--help" || args[0] == "-h") {
    Print(ToolHelp());
    return 0;
  }
  if (args[0] == "--version") {
    Print("kestrune " + std::string(kToolVersion) + "\n");
    return 0;
  }
  if (args[0] == "help") return RunHelp(args);
  const Command* command = FindCommand(args[0]);
  if (command == nullptr) {
    std::fprintf(stderr, "kestrune: unknown command '%s'%s (see 'kestrune --help')\n", args[0].c_str(),
                 CommandSuggestion(args[0]).c_str());
    return static_cast<int>(ExitCode::kUsage);
  }
  return RunCommand(*command, std::vector<std::string>(args.begin() + 1, args.end()));
}

}  // namespace
}  // namespace kestrune::cli

// Catches what is thrown outside RunCommand, such as by StartProcess; no command is known here, so
// the messages name only the program.
int main(int argc, char** argv) {
  try {
    return kestrune::cli::Run(kestrune::cli::StartProcess(argc, argv));
  } catch (const std::bad_alloc&) {
    std::fputs("kestrune: out of memory\n", stderr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kestrune: internal failure: %s\n", error.what());
  }
  return static_cast<int>(kestrune::cli::ExitCode::kInternal);
}
