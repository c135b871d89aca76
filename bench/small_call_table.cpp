#include "bench/small_call_table.h"

#include <algorithm>
#include <utility>

namespace kestrune::bench {
namespace {

std::vector<SmallCallRow>& Rows() {
  static std::vector<SmallCallRow> rows;
  return rows;
}

}  // namespace

bool AddSmallCallRow(SmallCallRow row) {
  Rows().push_back(std::move(row));
  return true;
}

bool PrintSmallCallTable(std::FILE* out, const char* title, const SecondsOf& secondsOf) {
  bool met = true;
  std::fprintf(out, "\n%-40s %10s %10s %8s %9s  %s\n", title, "us/call", "parse us", "ratio", "target", "result");
  for (const SmallCallRow& row : Rows()) {
    const std::optional<double> seconds = secondsOf(row.call);
    if (!seconds) continue;
    const double perCall = *seconds / kSmallCalls * 1e6;
    const std::optional<double> parse = row.parse.empty() ? std::nullopt : secondsOf(row.parse);
    if (!parse) {
      std::fprintf(out, "%-40s %10.3f\n", row.call.c_str(), perCall);
      continue;
    }
    const double ratio = *seconds / *parse;
    std::fprintf(out, "%-40s %10.3f %10.3f %8.2f", row.call.c_str(), perCall, *parse / kSmallCalls * 1e6, ratio);
    if (row.mostOfParse > 0) {
      const bool pass = ratio <= row.mostOfParse;
      met = met && pass;
      std::fprintf(out, " %6s %.1f  %s", "<=", row.mostOfParse, pass ? "PASS" : "FAIL");
    }
    std::fprintf(out, "\n");
  }
  return met;
}

bool IsSmallCallPath(const std::string& path) {
  return std::any_of(Rows().begin(), Rows().end(),
                     [&path](const SmallCallRow& row) { return row.call == path || row.parse == path; });
}

}  // namespace kestrune::bench
