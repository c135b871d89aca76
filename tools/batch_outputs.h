// Where encode and decode write: one output for one input, or with several
// inputs (or -o naming a directory) one file per input in the directory,
// named after the input with a new extension.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrune::cli {

struct Conversion {
  std::string input;   // a path, or "-" for stdin
  std::string output;  // a path, or "-" for stdout
};

// Throws CliError(kUsage) for several inputs without a directory, stdin
// among several inputs, or two inputs with the same output.
std::vector<Conversion> PlanConversions(const std::vector<std::string>& inputs, const std::string& output,
                                        std::string_view extension);

// True when the plan writes one file per input into a directory.
bool IsBatch(const std::vector<std::string>& inputs, const std::string& output);

}  // namespace kestrune::cli
