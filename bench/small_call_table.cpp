#include "bench/small_call_table.h"

#include <algorithm>
#include <cstring>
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

bool PrintSmallCallTable(std::FILE* out, const char* side, const SecondsOf& secondsOf) {
  bool met = true;
  std::fprintf(out, "\n%-52s %10s %12s  %s\n", (std::string("Small calls, ") + side).c_str(), "ratio", "target",
               "result");
  for (const SmallCallRow& row : Rows()) {
    const std::optional<double> seconds = secondsOf(row.call);
    if (!seconds) continue;
    char detail[96];
    std::snprintf(detail, sizeof detail, "%.3f us per call", *seconds / kSmallCalls * 1e6);
    const std::optional<double> parse = row.parse.empty() ? std::nullopt : secondsOf(row.parse);
    if (!parse) {
      std::fprintf(out, "%-52s %10.3f %12s  info  (%s)\n", (row.call + " us per call, " + side).c_str(),
                   *seconds / kSmallCalls * 1e6, "-", detail);
      continue;
    }
    const std::string label = row.call + " / bare parse, " + side;
    const double ratio = *seconds / *parse;
    const std::size_t used = std::strlen(detail);
    std::snprintf(detail + used, sizeof detail - used, "; parse %.3f us", *parse / kSmallCalls * 1e6);
    if (row.mostOfParse <= 0) {
      std::fprintf(out, "%-52s %10.3f %12s  info  (%s)\n", label.c_str(), ratio, "-", detail);
      continue;
    }
    const bool pass = ratio <= row.mostOfParse;
    met = met && pass;
    std::fprintf(out, "%-52s %10.3f %9s %5.3f  %s  (%s)\n", label.c_str(), ratio, "<=", row.mostOfParse,
                 pass ? "PASS" : "FAIL", detail);
  }
  return met;
}

bool IsSmallCallPath(const std::string& path) {
  return std::any_of(Rows().begin(), Rows().end(),
                     [&path](const SmallCallRow& row) { return row.call == path || row.parse == path; });
}

}  // namespace kestrune::bench
