#include "bench/ratio_report.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

namespace kestrune::bench {
namespace {

std::vector<Comparison>& Comparisons() {
  static std::vector<Comparison> comparisons;
  return comparisons;
}

// "Decode/100000 12.345 ms 678 MB/s"
std::string Describe(const std::string& name, double seconds, double bytes) {
  char text[64];
  int used = std::snprintf(text, sizeof text, " %.3f ms", seconds * 1e3);
  if (bytes > 0 && used > 0) {
    std::snprintf(text + used, sizeof text - used, " %.0f MB/s", bytes / seconds / 1e6);
  }
  return name + text;
}

// "EncodePeakHeap/200000 peak 210.5 MB for 32.7 MB"
std::string DescribeHeap(const std::string& name, double peak, double bytes) {
  char text[64];
  std::snprintf(text, sizeof text, " peak %.1f MB for %.1f MB", peak / 1e6, bytes / 1e6);
  return name + text;
}

}  // namespace

bool AddComparison(Comparison comparison) {
  Comparisons().push_back(std::move(comparison));
  return true;
}

RatioReporter::RatioReporter()
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
    const auto counter = [&run](const char* name) {
      const auto found = run.counters.find(name);
      return found == run.counters.end() ? 0.0 : found->second.value;
    };
    const Measured measured{run.real_accumulated_time / static_cast<double>(run.iterations),
                            counter(kBytesCounter), counter(kPeakHeapCounter)};
    // With repetitions the fastest one counts.
    auto [slot, inserted] = m_measured.emplace(run.benchmark_name(), measured);
    if (!inserted && measured.seconds < slot->second.seconds) slot->second = measured;
  }
  ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  std::FILE* out = stdout;
  std::fprintf(out, "\n%-52s %10s %12s  %s\n", "Target", "measured", "target", "result");
  for (const Comparison& c : Comparisons()) {
    const auto subject = m_measured.find(c.subject);
    const auto baseline = m_measured.find(c.baseline);
    const bool needsBaseline = c.reading == Reading::TimeRatio || c.reading == Reading::SpeedRatio ||
                               c.reading == Reading::CostPerByteRatio;
    if (subject == m_measured.end() || (needsBaseline && baseline == m_measured.end())) {
      std::fprintf(out, "%-52s %10s %12s  not measured\n", c.label.c_str(), "-", "-");
      continue;
    }
    const Measured& s = subject->second;
    double value = 0;
    bool met = false;
    const char* relation = ">=";
    switch (c.reading) {
      case Reading::TimeRatio:
        value = s.seconds / baseline->second.seconds;
        met = value <= c.target;
        relation = "<=";
        break;
      case Reading::SpeedRatio:
        value = baseline->second.seconds / s.seconds;
        met = value >= c.target;
        break;
      case Reading::CostPerByteRatio:
        value = (s.seconds / s.bytes) / (baseline->second.seconds / baseline->second.bytes);
        met = value <= c.target;
        relation = "<=";
        break;
      case Reading::GBPerSecond:
        value = s.bytes / s.seconds / 1e9;
        met = value >= c.target;
        break;
      case Reading::PeakHeapPerByte:
        value = s.peakHeap / s.bytes;
        met = value <= c.target;
        relation = "<=";
        break;
      case Reading::MsPerMB:
        value = s.seconds * 1e3 / (s.bytes / 1e6);
        met = true;
        break;
    }
    m_allMet = m_allMet && met;
    std::string detail = c.reading == Reading::PeakHeapPerByte ? DescribeHeap(c.subject, s.peakHeap, s.bytes)
                                                               : Describe(c.subject, s.seconds, s.bytes);
    if (needsBaseline) {
      detail += "; " + Describe(c.baseline, baseline->second.seconds, baseline->second.bytes);
    }
    if (c.reading == Reading::MsPerMB) {
      std::fprintf(out, "%-52s %10.3f %12s  %s  (%s)\n", c.label.c_str(), value, "-", "info", detail.c_str());
      continue;
    }
    std::fprintf(out, "%-52s %10.3f %9s %5.3f  %s  (%s)\n", c.label.c_str(), value, relation, c.target,
                 met ? "PASS" : "FAIL", detail.c_str());
  }
  std::fflush(out);
}

}  // namespace kestrune::bench
