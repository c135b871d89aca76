// Runs the paths under Google Benchmark, then prints each target's ratio.
#include <exception>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/bench_path.h"
#include "bench/heap_peak.h"
#include "bench/ratio_report.h"
#include "platform/apartment.h"

namespace kestrune::bench {
namespace {

void RunPath(benchmark::State& state, const BenchPath* path) {
  std::unique_ptr<PathRun> run;
  try {
    run = path->prepare();
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
    return;
  }
  // One untimed call first, as path_timing makes: a run that takes one
  // iteration (the largest inputs) is then timed on a heap the process has
  // already grown, as the many iterations of a small input are.
  if (path->resets) run->Reset();
  if (!run->Once()) {
    state.SkipWithError((path->name + " failed").c_str());
    return;
  }
  for (auto _ : state) {
    if (path->resets) {
      state.PauseTiming();
      run->Reset();
      state.ResumeTiming();
    }
    if (!run->Once()) {
      state.SkipWithError((path->name + " failed").c_str());
      break;
    }
  }
  state.counters[kBytesCounter] = run->Bytes();
  for (const auto& [name, value] : run->Counters()) state.counters[name] = value;
  const bool peaks = run->InputHeld() > 0;
  const bool holds = !path->reference && run->HeldCounts();
  if (peaks || holds) {
    // One call on a fresh run: its peak, with its input and without, and
    // what the run (its object of ours) holds once it has returned.
    run.reset();
    HeapPeak heap;
    std::unique_ptr<PathRun> fresh = path->prepare();
    if (path->resets) fresh->Reset();
    heap.RestartPeak();
    if (!fresh->Once()) state.SkipWithError((path->name + " failed").c_str());
    if (peaks) {
      state.counters[kPeakCounter] = fresh->InputHeld() + static_cast<double>(heap.Bytes());
      state.counters[kCallPeakCounter] = static_cast<double>(heap.Bytes());
    }
    if (holds) state.counters[kHeldCounter] = static_cast<double>(heap.Held());
  }
}

}  // namespace
}  // namespace kestrune::bench

int main(int argc, char** argv) {
  using namespace kestrune::bench;
  kestrune::platform::ComApartment apartment;
  for (const BenchPath& path : Paths()) {
    benchmark::RegisterBenchmark(path.name.c_str(), RunPath, &path)->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.AllMet() ? 0 : 1;
}
