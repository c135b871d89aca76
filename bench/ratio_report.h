// Targets that compare benchmarks of one run: the console report, followed by
// a table of the ratios with their targets.
#pragma once

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_path.h"
#include "bench/held_table.h"

namespace kestrune::bench {

// Counter holding the bytes of work in one iteration; throughputs derive from it.
inline constexpr char kBytesCounter[] = "bytes";
// Counter holding the most heap bytes one run held at once, its input included.
inline constexpr char kPeakCounter[] = "peak";
// Counter holding the most heap bytes one call took at once beyond the input
// its caller holds, what it returns included.
inline constexpr char kCallPeakCounter[] = "call_peak";
// Counter holding the heap bytes a path's object still holds after one call
// on a fresh run; every path of ours has it.
inline constexpr char kHeldCounter[] = "held";

enum class Reading {
  TimeRatio,         // time(subject) / time(baseline), at most target
  SpeedRatio,        // time(baseline) / time(subject), at least target
  GBPerSecond,       // subject's bytes per second / 1e9, at least target (no baseline)
  CostPerByteRatio,  // (time / bytes of subject) / (time / bytes of baseline), at most target
  PeakRatio,         // kPeakCounter(subject) / kPeakCounter(baseline), at most target
  PeakPerByte,       // kPeakCounter(subject) / its bytes, at most target (no baseline)
  PeakPerTextByte,   // kPeakCounter(subject) / its kTextBytesCounter, at most target (no baseline)
  CallPeakPerText,   // kCallPeakCounter(subject) / its kTextBytesCounter, at most target (no baseline)
  MsPerMB,           // subject's milliseconds per 1e6 bytes, printed only (no baseline, no target)
};

struct Comparison {
  std::string label;
  std::string subject;   // benchmark names as reported, e.g. "Decode/100000"
  std::string baseline;  // empty for GBPerSecond
  Reading reading;
  double target;  // 0: printed only, as a reference
};

// Adds a row to the table; returns true so that it can initialise a static.
bool AddComparison(Comparison comparison);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Tabular, coloured only on a terminal.
  RatioReporter();
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;
  // Whether every comparison that could be evaluated met its target.
  bool AllMet() const { return m_allMet; }

 private:
  struct Measured {
    double seconds;              // real time per iteration
    double bytes;                // kBytesCounter, 0 when absent
    double peak;                 // kPeakCounter, 0 when absent
    double callPeak;             // kCallPeakCounter, 0 when absent
    double textBytes;            // kTextBytesCounter, 0 when absent
    std::optional<double> held;  // kHeldCounter
  };
  void ReportHeld(std::FILE* out);

  std::map<std::string, Measured> m_measured;
  bool m_allMet = true;
};

}  // namespace kestrune::bench
