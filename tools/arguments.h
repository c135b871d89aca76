// Command-line arguments of one command: options and positionals.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::cli {

struct OptionRule {
  std::string_view name;  // "--id", "-o"
  bool takesValue;
};

class Arguments {
 public:
  // Options are "--name VALUE", "--name=VALUE" or "-o VALUE"; "-" is a
  // positional, and "--" ends the options. Throws CliError(kUsage).
  static Arguments Parse(const std::vector<std::string>& args, const std::vector<OptionRule>& options);

  const std::vector<std::string>& Positionals() const { return m_positionals; }
  bool Has(std::string_view name) const { return m_options.count(name) != 0; }
  // The option's value, or fallback when it is absent.
  std::string ValueOr(std::string_view name, std::string_view fallback) const;
  // The option's value, a file name (not "-" or empty; throws
  // CliError(kUsage)), or fallback when it is absent.
  std::string FileNameOr(std::string_view name, std::string_view fallback) const;
  // The option's value; throws CliError(kUsage) when it is absent.
  std::string Required(std::string_view name) const;
  // The first positional, or "-" (stdin) when there is none.
  std::string InputOrStdin() const;

 private:
  std::vector<std::string> m_positionals;
  std::map<std::string, std::string, std::less<>> m_options;
};

// A decimal number from min to max; throws CliError(kUsage) naming what.
std::uint32_t ParseUnsigned32(std::string_view text, std::string_view what, std::uint32_t min = 0,
                              std::uint32_t max = UINT32_MAX);

}  // namespace kestrune::cli
