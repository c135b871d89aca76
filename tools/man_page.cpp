#include "tools/man_page.h"

#include <algorithm>
#include <string_view>

#include "tools/tool_help.h"

namespace kestrune::cli {
namespace {

constexpr std::string_view kUsagePrefix = "Usage: ";
constexpr std::string_view kOptionsHeading = "\nOptions:\n";

constexpr std::string_view kGlobalOptions = R"(kestrune --help, kestrune -h, kestrune help
    print the tool's help
kestrune COMMAND --help, kestrune help COMMAND
    print the command's help
kestrune --version
    print the tool's version
)";

constexpr std::string_view kSeeAlso = R"(xxd(1) and od(1) show raw bytes; jq(1) reads the JSON that dump, decode
and status write. The interface the tool calls, IKestrune, is described in
kestrune.idl, installed with the development files in share/kestrune.
)";

// Text shown as it is: no filling, roff's escape and control characters quoted.
std::string Verbatim(std::string_view text) {
  std::string out = ".nf\n";
  bool lineStart = true;
  for (const char c : text) {
    // roff takes a dot or apostrophe at the start of a line for a request.
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
    lineStart = c == '\n';
  }
  // The closing .fi is a request too, so it must start a line.
  if (!lineStart) out += '\n';
  return out + ".fi\n";
}

// The text after its first line, which heads a section of the help.
std::string_view Body(std::string_view headed) { return headed.substr(headed.find('\n') + 1); }

// A command's help in its three parts: the usage lines, what it does, and
// its options.
struct HelpParts {
  std::string_view usage;
  std::string_view description;
  std::string_view options;
};

HelpParts Split(std::string_view help) {
  HelpParts parts;
  const std::size_t usageEnd = help.find("\n\n");
  parts.usage = help.substr(0, usageEnd + 1);
  const std::size_t options = help.find(kOptionsHeading);
  const std::size_t descriptionEnd = options == std::string_view::npos ? help.size() : options + 1;
  parts.description = help.substr(usageEnd + 2, descriptionEnd - (usageEnd + 2));
  if (options != std::string_view::npos) parts.options = help.substr(options + kOptionsHeading.size());
  return parts;
}

// Usage lines without "Usage: ", their continuations as far to the left.
std::string Synopsis(std::string_view usage) {
  std::string out;
  std::size_t start = 0;
  while (start < usage.size()) {
    std::size_t end = usage.find('\n', start);
    if (end == std::string_view::npos) end = usage.size();
    std::string_view line = usage.substr(start, end - start);
    const bool shifted =
        line.substr(0, kUsagePrefix.size()) == kUsagePrefix || line.find_first_not_of(' ') >= kUsagePrefix.size();
    if (shifted) line.remove_prefix(std::min(kUsagePrefix.size(), line.size()));
    out.append(line).append("\n");
    start = end + 1;
  }
  return out;
}

}  // namespace

std::string ManPage() {
  std::string page = ".TH KESTRUNE 1 " + std::string(kToolVersionDate) + " \"kestrune " + std::string(kToolVersion) +
                     "\" \"User Commands\"\n";
  page += ".SH NAME\nkestrune \\- " + std::string(kToolSummary) + "\n";

  std::string synopsis;
  for (const Command* command : Commands()) synopsis += Synopsis(Split(command->help).usage);
  synopsis += Synopsis(kToolUsage.substr(kToolUsage.find('\n') + 1));
  page += ".SH SYNOPSIS\n" + Verbatim(synopsis);
  page += ".SH DESCRIPTION\n" + Verbatim(kToolDescription);

  page += ".SH COMMANDS\n";
  for (const Command* command : Commands()) {
    const HelpParts parts = Split(command->help);
    page += ".SS " + std::string(command->name) + "\n" + Verbatim(Synopsis(parts.usage)) + ".PP\n" +
            Verbatim(parts.description);
  }
  page += ".SH OPTIONS\n" + Verbatim(kGlobalOptions);
  for (const Command* command : Commands()) {
    const std::string_view options = Split(command->help).options;
    if (!options.empty()) page += ".SS " + std::string(command->name) + "\n" + Verbatim(options);
  }
  page += ".SH \"EXIT STATUS\"\n" + Verbatim(Body(kExitCodes));
  page += ".SH EXAMPLES\n" + Verbatim(Body(kExamples));
  page += ".SH \"SEE ALSO\"\n" + Verbatim(kSeeAlso);
  return page;
}

}  // namespace kestrune::cli
