// Warnings about input that the output does not carry in full. They are
// printed on stderr, or under --strict turned into a failure before
// anything is written.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::cli {

class Warnings {
 public:
  Warnings(std::string_view command, bool strict) : m_command(command), m_strict(strict) {}

  // A warning "WHERE: MESSAGE"; a message given before is not repeated.
  void Add(const std::string& where, const std::string& message);
  // Prints the warnings and forgets them; under --strict, throws
  // CliError(kConversion) with the first one instead.
  void Release();

 private:
  std::string m_command;
  bool m_strict;
  std::vector<std::string> m_lines;
  std::set<std::string> m_messages;
};

}  // namespace kestrune::cli
