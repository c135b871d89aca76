// The small-call table: each method's time per call, and for those that load
// a text its time against one bare parse of that text, measured in one run.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrune::bench {

// Each run of a small-call path makes this many calls, so that the clock's
// own cost does not count.
inline constexpr int kSmallCalls = 100;

// A row: a method's path, the bare parse of its text (empty for none), and
// the most its time may be of that parse's (0: shown only).
struct SmallCallRow {
  std::string call;
  std::string parse;
  double mostOfParse;
};

// Adds a row; the paths themselves are added as any other.
bool AddSmallCallRow(SmallCallRow row);

// The seconds one run of a path took, or none when it was not measured.
using SecondsOf = std::function<std::optional<double>(const std::string& path)>;

// Prints the table of one target's run (side: "Linux", "Wine"), its rows as
// the targets' rows read; whether every ratio with a target met it.
bool PrintSmallCallTable(std::FILE* out, const char* side, const SecondsOf& secondsOf);

// Whether the path is one of the table's, a call or a parse (the Wine/Linux
// rule leaves them out).
bool IsSmallCallPath(const std::string& path);

}  // namespace kestrune::bench
