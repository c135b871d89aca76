/*
 * Builds the page from the texts that --help prints: the header and name lines, the tool's help as
 * the description, then a subsection for each entry of Commands(). Verbatim keeps their line
 * breaks.
 */
#include "tools/man_page.h"

#include <string_view>

#include "tools/tool_help.h"

namespace kestrune::cli {
namespace {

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

}  // namespace

std::string ManPage() {
  std::string page = ".TH KESTRUNE 1 \"\" \"kestrune " + std::string(kToolVersion) + "\" \"User Commands\"\n";
  page += ".SH NAME\nkestrune \\- " + std::string(kToolSummary) + "\n";
  page += ".SH DESCRIPTION\n" + Verbatim(ToolHelp());
  page += ".SH COMMANDS\n";
  for (const Command* command : Commands()) {
    page += ".SS " + std::string(command->name) + "\n" + Verbatim(command->help);
  }
  return page;
}

}  // namespace kestrune::cli
