// GetStatus on 1 MB and 10 MB replies against one bare DOM load of the
// reply's text: time, and the most heap one call holds at once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/heap_peak.h"
#include "bench/listing_case.h"
#include "bench/ratio_report.h"
#include "dom_backends/platform_dom_document.h"
#include "engine/dom.h"
#include "engine/wbxml_converter.h"

namespace kestrune::bench {
namespace {

// About 1 MB and 10 MB of WBXML, each with a payload of 64 KiB in its Data
// element. Runs of a few seconds, of which the fastest counts, so that a
// shared machine's load shifts the ratios less.
constexpr int kFiles1MB = 18'400;
constexpr int kFiles10MB = 184'000;
constexpr std::size_t kPayload = 64 * 1024;
constexpr int kRepetitions = 3;
constexpr double kMinSeconds = 2;

const ListingCase& Reply(const benchmark::State& state) {
  return Listing(static_cast<std::size_t>(state.range(0)), kPayload);
}

bool GetStatus(CWbxmlConverter& engine, const ByteString& reply) {
  ULONG value = 0;
  ULONG id = 0;
  UniqueBstr xml;
  ScopedVariant data;
  return engine.ReadStatusReply(BytesOf(reply), static_cast<std::int32_t>(reply.size()), &id, &value, xml.Out(),
                                data.Get()) == S_OK;
}

void GetStatusOnReply(benchmark::State& state) {
  const ListingCase& reply = Reply(state);
  CWbxmlConverter engine(CreatePlatformDomDocument);
  for (auto _ : state) {
    if (!GetStatus(engine, reply.wbxml)) {
      state.SkipWithError("GetStatus failed");
      return;
    }
  }
  // One call on a fresh engine, its input included.
  CWbxmlConverter fresh(CreatePlatformDomDocument);
  const HeapPeak peak;
  if (!GetStatus(fresh, reply.wbxml)) state.SkipWithError("GetStatus failed");
  state.counters[kPeakCounter] = static_cast<double>(reply.wbxml.size() + peak.Bytes());
  state.counters[kBytesCounter] = static_cast<double>(reply.wbxml.size());
}
BENCHMARK(GetStatusOnReply)
    ->Arg(kFiles1MB)
    ->Arg(kFiles10MB)
    ->MinTime(kMinSeconds)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMillisecond);

void LoadReplyText(benchmark::State& state) {
  const ListingCase& reply = Reply(state);
  DomDocumentPtr document = CreatePlatformDomDocument();
  DomDocumentPtr fresh = CreatePlatformDomDocument();
  if (!document || !fresh) {
    state.SkipWithError("no DOM document");
    return;
  }
  for (auto _ : state) {
    if (!document->LoadXml(reply.decoded.View())) {
      state.SkipWithError("LoadXml failed");
      return;
    }
  }
  // One load into a fresh document, its input text included.
  const HeapPeak peak;
  if (!fresh->LoadXml(reply.decoded.View())) state.SkipWithError("LoadXml failed");
  state.counters[kPeakCounter] =
      static_cast<double>(reply.decoded.View().size() * sizeof(OLECHAR) + peak.Bytes());
  state.counters[kBytesCounter] = static_cast<double>(reply.wbxml.size());
}
BENCHMARK(LoadReplyText)
    ->Arg(kFiles1MB)
    ->Arg(kFiles10MB)
    ->MinTime(kMinSeconds)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMillisecond);

// A run's name as reported.
std::string RunName(const char* benchmark, int files) {
  char options[48];
  std::snprintf(options, sizeof options, "/min_time:%.3f/repeats:%d", kMinSeconds, kRepetitions);
  return std::string(benchmark) + "/" + std::to_string(files) + options;
}

[[maybe_unused]] const bool kComparisons[] = {
    AddComparison({"GetStatus / bare DOM load, 1 MB reply", RunName("GetStatusOnReply", kFiles1MB),
                   RunName("LoadReplyText", kFiles1MB), Reading::TimeRatio, 1.3}),
    AddComparison({"GetStatus / bare DOM load, 10 MB reply", RunName("GetStatusOnReply", kFiles10MB),
                   RunName("LoadReplyText", kFiles10MB), Reading::TimeRatio, 1.3}),
    AddComparison({"GetStatus / bare DOM load peak heap, 1 MB reply", RunName("GetStatusOnReply", kFiles1MB),
                   RunName("LoadReplyText", kFiles1MB), Reading::PeakRatio, 1.5}),
    AddComparison({"GetStatus / bare DOM load peak heap, 10 MB reply", RunName("GetStatusOnReply", kFiles10MB),
                   RunName("LoadReplyText", kFiles10MB), Reading::PeakRatio, 1.5}),
};

}  // namespace
}  // namespace kestrune::bench
