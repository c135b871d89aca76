#include "tools/warnings.h"

#include <cstdio>

#include "tools/exit_status.h"

namespace kestrune::cli {

void Warnings::Add(const std::string& where, const std::string& message) {
  if (m_messages.insert(message).second) m_lines.push_back(where + ": " + message);
}

void Warnings::Release() {
  std::vector<std::string> lines;
  lines.swap(m_lines);
  m_messages.clear();
  if (lines.empty()) return;
  if (m_strict) throw CliError(ExitCode::kConversion, lines.front() + " (--strict: nothing written)");
  for (const std::string& line : lines)
    std::fprintf(stderr, "kestrune %s: warning: %s\n", m_command.c_str(), line.c_str());
}

}  // namespace kestrune::cli
