#include "tools/arguments.h"

#include "tools/exit_status.h"
#include "tools/name_suggestion.h"

namespace kestrune::cli {
namespace {

[[noreturn]] void ThrowUsage(const std::string& message) { throw CliError(ExitCode::kUsage, message); }

const OptionRule* FindOption(const std::vector<OptionRule>& rules, std::string_view name) {
  for (const OptionRule& rule : rules) {
    if (rule.name == name) return &rule;
  }
  return nullptr;
}

std::string OptionSuggestion(std::string_view typed, const std::vector<OptionRule>& rules) {
  std::vector<std::string_view> names;
  for (const OptionRule& rule : rules) names.push_back(rule.name);
  return DidYouMean(typed, names);
}

}  // namespace

Arguments Arguments::Parse(const std::vector<std::string>& args, const std::vector<OptionRule>& options) {
  Arguments parsed;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "-1" is a number given where a positional goes, not an option.
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-' || (arg[1] >= '0' && arg[1] <= '9')) {
      parsed.m_positionals.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const OptionRule* rule = FindOption(options, name);
    if (rule == nullptr) ThrowUsage("unknown option '" + name + "'" + OptionSuggestion(name, options));
    if (parsed.Has(name)) ThrowUsage("option '" + name + "' given twice");
    std::string value;
    if (!rule->takesValue) {
      if (equals != std::string::npos) ThrowUsage("option '" + name + "' takes no value");
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      ThrowUsage("option '" + name + "' needs a value");
    }
    parsed.m_options.emplace(name, std::move(value));
  }
  return parsed;
}

std::string Arguments::ValueOr(std::string_view name, std::string_view fallback) const {
  const auto found = m_options.find(name);
  return found == m_options.end() ? std::string(fallback) : found->second;
}

std::string Arguments::FileNameOr(std::string_view name, std::string_view fallback) const {
  const auto found = m_options.find(name);
  if (found == m_options.end()) return std::string(fallback);
  if (found->second.empty() || found->second == "-") ThrowUsage("option '" + std::string(name) + "' needs a file name");
  return found->second;
}

std::string Arguments::Required(std::string_view name) const {
  const auto found = m_options.find(name);
  if (found == m_options.end()) ThrowUsage("option '" + std::string(name) + "' is required");
  return found->second;
}

std::string Arguments::InputOrStdin() const { return m_positionals.empty() ? std::string("-") : m_positionals[0]; }

std::uint32_t ParseUnsigned32(std::string_view text, std::string_view what, std::uint32_t min, std::uint32_t max) {
  const std::string bad = std::string(what) + " must be a decimal number from " + std::to_string(min) + " to " +
                          std::to_string(max) + ", not '" + std::string(text) + "'";
  if (text.empty() || text.size() > 10) ThrowUsage(bad);
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') ThrowUsage(bad);
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value < min || value > max) ThrowUsage(bad);
  return static_cast<std::uint32_t>(value);
}

}  // namespace kestrune::cli
