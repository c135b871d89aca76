// The table of what each path's object still holds after one call on a
// fresh run, with its target: kestrune_bench prints it from its allocation
// counter, path_timing from the heaps' own bookkeeping (under Wine too).
#pragma once

#include <cstdio>
#include <map>
#include <string>

namespace kestrune::bench {

// The most an object may hold once a call has returned, beyond what it held
// when made (the tag table) and its open-element stack.
inline constexpr double kMaxHeldBytes = 1 << 20;

// Prints the table (title: its first column's heading), a row per path and
// the bytes it holds; whether every path is within kMaxHeldBytes.
bool PrintHeldTable(std::FILE* out, const std::string& title, const std::map<std::string, double>& heldBytes);

}  // namespace kestrune::bench
