// Runs the benchmarks, then prints each target's ratio.
#include <benchmark/benchmark.h>

#include "bench/ratio_report.h"
#include "platform/apartment.h"

int main(int argc, char** argv) {
  kestrune::platform::ComApartment apartment;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  kestrune::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.AllMet() ? 0 : 1;
}
