#include "tools/batch_outputs.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "tools/exit_status.h"

namespace kestrune::cli {
namespace {

[[noreturn]] void ThrowUsage(const std::string& message) { throw CliError(ExitCode::kUsage, message); }

bool IsDirectory(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::u8path(path), error);
}

}  // namespace

bool IsBatch(const std::vector<std::string>& inputs, const std::string& output) {
  return inputs.size() > 1 || (output != "-" && IsDirectory(output));
}

std::vector<Conversion> PlanConversions(const std::vector<std::string>& inputs, const std::string& output,
                                        std::string_view extension) {
  const std::vector<std::string> all = inputs.empty() ? std::vector<std::string>{"-"} : inputs;
  if (!IsBatch(all, output)) return {{all.front(), output}};
  if (output == "-" || !IsDirectory(output)) ThrowUsage("several FILEs need -o DIR, an existing directory");
  std::vector<Conversion> plan;
  std::set<std::string> outputs;
  for (const std::string& input : all) {
    if (input == "-") ThrowUsage("stdin (-) cannot be one of several inputs or go to a directory");
    std::filesystem::path name = std::filesystem::u8path(input).filename();
    name.replace_extension(std::filesystem::u8path(std::string(extension)));
    const std::string path = (std::filesystem::u8path(output) / name).u8string();
    if (!outputs.insert(path).second) ThrowUsage("two inputs would both write " + path);
    plan.push_back({input, path});
  }
  return plan;
}

}  // namespace kestrune::cli
