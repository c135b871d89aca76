// path_timing: the benchmarked paths timed by a plain loop, so that the
// Windows build runs them under Wine as well.
//
//   path_timing [--filter TEXT] [--seconds S]
//     times each path whose name holds TEXT: one untimed warm-up call, then
//     calls until S seconds (default 1) have passed and at least 3 were made
//     (a call longer than S seconds is measured from the first, once); prints
//     "path NAME SECONDS BYTES CALLS" per path, SECONDS the median call,
//     and for a path of ours "held NAME BYTES": what its object holds after
//     one call on a fresh run, from the heaps' own bookkeeping. Exits 1 when
//     a path fails.
//   path_timing --compare LINUX WINDOWS
//     reads two such outputs (each may hold several runs; the median run of
//     each path counts) and prints the Windows/Linux table. Exits 1 when a
//     target is missed or a path is missing on one side.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <map>
#include <optional>
#include <utility>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_path.h"
#include "bench/heap_in_use.h"
#include "bench/held_table.h"
#include "bench/small_call_table.h"
#include "platform/apartment.h"

namespace kestrune::bench {
namespace {

// Each path of ours under Wine takes at most this many times its Linux time.
constexpr double kMaxWindowsRatio = 2.0;
// Payload bytes per second, under Wine, of the paths that have such a target.
struct ThroughputTarget {
  const char* path;
  double gbPerSecond;
};
constexpr ThroughputTarget kWindowsThroughputs[] = {{"SupplyWindowed", 4.0}};

constexpr int kMinCalls = 3;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Seconds of one call, its untimed reset before it.
double TimeCall(const BenchPath& path, PathRun& run, bool& ok) {
  if (path.resets) run.Reset();
  const auto start = std::chrono::steady_clock::now();
  ok = run.Once();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool TimePath(const BenchPath& path, double budget) {
  std::unique_ptr<PathRun> run;
  try {
    run = path.prepare();
  } catch (const std::exception& error) {
    std::printf("# %s: %s\n", path.name.c_str(), error.what());
    return false;
  }
  bool ok = true;
  std::vector<double> calls;
  // The warm-up, or the one measured call of a slow path.
  const double first = TimeCall(path, *run, ok);
  if (ok && first > budget) {
    calls.push_back(first);
  } else {
    for (double spent = 0; ok && (calls.size() < kMinCalls || spent < budget);) {
      calls.push_back(TimeCall(path, *run, ok));
      spent += calls.back();
    }
  }
  if (!ok) {
    std::printf("# %s failed\n", path.name.c_str());
    return false;
  }
  std::printf("path %s %.9g %.0f %zu\n", path.name.c_str(), Median(calls), run->Bytes(), calls.size());
  std::fflush(stdout);
  if (!path.reference && run->HeldCounts()) {
    // Inputs shared between runs are built by now, so they do not count.
    run.reset();
    const std::int64_t before = HeapBytesInUse();
    std::unique_ptr<PathRun> fresh = path.prepare();
    if (path.resets) fresh->Reset();
    if (!fresh->Once()) {
      std::printf("# %s failed\n", path.name.c_str());
      return false;
    }
    std::printf("held %s %lld\n", path.name.c_str(), static_cast<long long>(HeapBytesInUse() - before));
    std::fflush(stdout);
  }
  return true;
}

int Run(const std::string& filter, double budget) {
  bool ok = true;
  for (const BenchPath& path : Paths()) {
    if (path.name.find(filter) != std::string::npos) ok = TimePath(path, budget) && ok;
  }
  return ok ? 0 : 1;
}

struct Timings {
  std::map<std::string, std::vector<double>> seconds;  // one per run
  std::map<std::string, std::vector<double>> held;     // one per run
  std::map<std::string, double> bytes;
  std::size_t runs = 0;
};

bool Read(const char* file, Timings& timings) {
  std::ifstream in(file);
  if (!in) return false;
  std::map<std::string, std::size_t> seen;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string word, name;
    double seconds = 0, bytes = 0;
    if (!(fields >> word >> name >> seconds)) continue;
    if (word == "held") timings.held[name].push_back(seconds);
    if (word != "path" || !(fields >> bytes)) continue;
    timings.seconds[name].push_back(seconds);
    timings.bytes[name] = bytes;
    timings.runs = std::max(timings.runs, ++seen[name]);
  }
  return true;
}

int Compare(const char* linuxFile, const char* windowsFile) {
  Timings onLinux, onWindows;
  if (!Read(linuxFile, onLinux) || !Read(windowsFile, onWindows)) {
    std::fputs("cannot read the timings\n", stderr);
    return 2;
  }
  std::printf("Windows under Wine against Linux, the median of %zu and %zu runs\n", onLinux.runs, onWindows.runs);
  std::printf("%-34s %11s %11s %8s %9s  %s\n", "path", "Linux ms", "Wine ms", "ratio", "target", "result");
  bool met = true;
  for (const BenchPath& path : Paths()) {
    if (IsSmallCallPath(path.name)) continue;
    const auto l = onLinux.seconds.find(path.name);
    const auto w = onWindows.seconds.find(path.name);
    if (l == onLinux.seconds.end() && w == onWindows.seconds.end()) continue;
    if (l == onLinux.seconds.end() || w == onWindows.seconds.end()) {
      std::printf("%-34s measured on one side only  FAIL\n", path.name.c_str());
      met = false;
      continue;
    }
    const double linuxSeconds = Median(l->second), windowsSeconds = Median(w->second);
    const double ratio = windowsSeconds / linuxSeconds;
    const bool pass = path.reference || ratio <= kMaxWindowsRatio;
    met = met && pass;
    std::printf("%-34s %11.3f %11.3f %8.2f %9s  %s\n", path.name.c_str(), linuxSeconds * 1e3, windowsSeconds * 1e3,
                ratio, path.reference ? "reference" : "<= 2",
                path.reference ? ""
                : pass         ? "PASS"
                               : "FAIL");
  }
  for (const ThroughputTarget& target : kWindowsThroughputs) {
    const auto w = onWindows.seconds.find(target.path);
    if (w == onWindows.seconds.end()) continue;
    const double gbPerSecond = onWindows.bytes[target.path] / Median(w->second) / 1e9;
    const bool pass = gbPerSecond >= target.gbPerSecond;
    met = met && pass;
    std::printf("%-34s %11s %11.2f %8s %6s %.1f  %s\n", (std::string(target.path) + ", Wine GB/s").c_str(), "",
                gbPerSecond, "", ">=", target.gbPerSecond, pass ? "PASS" : "FAIL");
  }
  for (const auto& [side, timings] : {std::pair{"Linux", &onLinux}, {"Wine", &onWindows}}) {
    const bool smallCallsMet = PrintSmallCallTable(stdout, side, [timings = timings](const std::string& path) {
      const auto seconds = timings->seconds.find(path);
      return seconds == timings->seconds.end() ? std::nullopt : std::optional<double>(Median(seconds->second));
    });
    met = met && smallCallsMet;
  }
  for (const auto& [side, timings] : {std::pair{"Linux", &onLinux}, {"Wine", &onWindows}}) {
    if (timings->held.empty()) continue;
    std::map<std::string, double> heldBytes;
    for (const auto& [name, held] : timings->held) heldBytes[name] = Median(held);
    met = PrintHeldTable(stdout, std::string("Heap held after one call, ") + side, heldBytes) && met;
  }
  return met ? 0 : 1;
}

}  // namespace
}  // namespace kestrune::bench

int main(int argc, char** argv) {
  std::string filter;
  double budget = 1.0;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--compare" && i == 1 && argc == 4) {
      return kestrune::bench::Compare(argv[2], argv[3]);
    } else if (option == "--filter" && i + 1 < argc) {
      filter = argv[++i];
    } else if (option == "--seconds" && i + 1 < argc) {
      budget = std::strtod(argv[++i], nullptr);
    } else {
      std::fputs("usage: path_timing [--filter TEXT] [--seconds S] | --compare LINUX WINDOWS\n", stderr);
      return 2;
    }
  }
  const kestrune::platform::ComApartment apartment;
  return kestrune::bench::Run(filter, budget);
}
