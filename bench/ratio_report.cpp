#include "bench/ratio_report.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

#include "bench/small_call_table.h"

namespace kestrune::bench {
namespace {

std::vector<Comparison>& Comparisons() {
  static std::vector<Comparison> comparisons;
  return comparisons;
}

// "Decode/100000 12.345 ms 678 MB/s", or with a peak "Load 12.345 ms peak 98.7 MB"
std::string Describe(const std::string& name, double seconds, double bytes, double peak) {
  char text[64];
  std::string out = name;
  std::snprintf(text, sizeof text, " %.3f ms", seconds * 1e3);
  out += text;
  if (peak > 0) {
    std::snprintf(text, sizeof text, " peak %.1f MB", peak / 1e6);
    out += text;
  } else if (bytes > 0) {
    std::snprintf(text, sizeof text, " %.0f MB/s", bytes / seconds / 1e6);
    out += text;
  }
  return out;
}

double CounterOf(const benchmark::BenchmarkReporter::Run& run, const char* name) {
  const auto counter = run.counters.find(name);
  return counter == run.counters.end() ? 0.0 : counter->second.value;
}

}  // namespace

bool AddComparison(Comparison comparison) {
  Comparisons().push_back(std::move(comparison));
  return true;
}

RatioReporter::RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
    Measured measured{run.real_accumulated_time / static_cast<double>(run.iterations),
                      CounterOf(run, kBytesCounter),
                      CounterOf(run, kPeakCounter),
                      CounterOf(run, kCallPeakCounter),
                      CounterOf(run, kTextBytesCounter),
                      std::nullopt};
    if (run.counters.count(kHeldCounter) != 0) measured.held = CounterOf(run, kHeldCounter);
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
    const bool needsBaseline = c.reading != Reading::GBPerSecond && c.reading != Reading::PeakPerByte &&
                               c.reading != Reading::PeakPerTextByte && c.reading != Reading::CallPeakPerText &&
                               c.reading != Reading::MsPerMB;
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
      case Reading::PeakRatio:
        value = s.peak / baseline->second.peak;
        met = value <= c.target;
        relation = "<=";
        break;
      case Reading::GBPerSecond:
        value = s.bytes / s.seconds / 1e9;
        met = value >= c.target;
        break;
      case Reading::PeakPerByte:
        value = s.peak / s.bytes;
        met = value <= c.target;
        relation = "<=";
        break;
      case Reading::PeakPerTextByte:
        value = s.peak / s.textBytes;
        met = value <= c.target;
        relation = "<=";
        break;
      case Reading::CallPeakPerText:
        value = s.callPeak / s.textBytes;
        met = value <= c.target;
        relation = "<=";
        break;
      case Reading::MsPerMB:
        value = s.seconds * 1e3 / (s.bytes / 1e6);
        met = true;
        break;
    }
    // A target of 0 shows a reference beside the others, with no goal.
    const bool info = c.reading == Reading::MsPerMB || c.target == 0;
    m_allMet = m_allMet && (met || info);
    const bool peaks =
        c.reading == Reading::PeakRatio || c.reading == Reading::PeakPerByte || c.reading == Reading::PeakPerTextByte;
    const double shownPeak = c.reading == Reading::CallPeakPerText ? s.callPeak : peaks ? s.peak : 0;
    std::string detail = Describe(c.subject, s.seconds, s.bytes, shownPeak);
    if (needsBaseline) {
      const Measured& b = baseline->second;
      detail += "; " + Describe(c.baseline, b.seconds, b.bytes, peaks ? b.peak : 0);
    }
    if (info) {
      std::fprintf(out, "%-52s %10.3f %12s  info  (%s)\n", c.label.c_str(), value, "-", detail.c_str());
      continue;
    }
    std::fprintf(out, "%-52s %10.3f %9s %5.3f  %s  (%s)\n", c.label.c_str(), value, relation, c.target,
                 met ? "PASS" : "FAIL", detail.c_str());
  }
  ReportHeld(out);
  const bool smallCallsMet = PrintSmallCallTable(out, "Linux", [this](const std::string& path) {
    const auto measured = m_measured.find(path);
    return measured == m_measured.end() ? std::nullopt : std::optional<double>(measured->second.seconds);
  });
  m_allMet = m_allMet && smallCallsMet;
  std::fflush(out);
}

void RatioReporter::ReportHeld(std::FILE* out) {
  std::map<std::string, double> heldBytes;
  for (const auto& [name, measured] : m_measured) {
    if (measured.held) heldBytes[name] = *measured.held;
  }
  m_allMet = PrintHeldTable(out, "Heap held after one call", heldBytes) && m_allMet;
}

}  // namespace kestrune::bench
