#include "bench/held_table.h"

namespace kestrune::bench {

bool PrintHeldTable(std::FILE* out, const std::string& title, const std::map<std::string, double>& heldBytes) {
  std::fprintf(out, "\n%-52s %10s %12s  %s\n", title.c_str(), "MiB", "target", "result");
  bool allMet = true;
  for (const auto& [name, held] : heldBytes) {
    const bool met = held <= kMaxHeldBytes;
    allMet = allMet && met;
    std::fprintf(out, "%-52s %10.3f %9s %5.3f  %s\n", name.c_str(), held / (1 << 20), "<=", kMaxHeldBytes / (1 << 20),
                 met ? "PASS" : "FAIL");
  }
  return allMet;
}

}  // namespace kestrune::bench
