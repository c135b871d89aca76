// GetStatus on 1 MB and 10 MB replies against one bare DOM load of the
// reply's text: time, and the most heap one call holds at once.
#include <benchmark/benchmark.h>

#include "bench/heap_peak.h"
#include "bench/listing_case.h"
#include "bench/ratio_report.h"
#include "dom_backends/platform_dom_document.h"
#include "engine/dom.h"
#include "engine/wbxml_converter.h"

namespace kestrune::bench {
namespace {

// About 1 MB and 10 MB of WBXML, each with a payload of 64 KiB in its Data element.
constexpr int kFiles1MB = 18'400;
constexpr int kFiles10MB = 184'000;
constexpr std::size_t kPayload = 64 * 1024;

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
BENCHMARK(GetStatusOnReply)->Arg(kFiles1MB)->Arg(kFiles10MB)->Unit(benchmark::kMillisecond);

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
BENCHMARK(LoadReplyText)->Arg(kFiles1MB)->Arg(kFiles10MB)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kComparisons[] = {
    AddComparison({"GetStatus / bare DOM load, 1 MB reply", "GetStatusOnReply/18400", "LoadReplyText/18400",
                   Reading::TimeRatio, 1.3}),
    AddComparison({"GetStatus / bare DOM load, 10 MB reply", "GetStatusOnReply/184000", "LoadReplyText/184000",
                   Reading::TimeRatio, 1.3}),
    AddComparison({"GetStatus / bare DOM load peak heap, 1 MB reply", "GetStatusOnReply/18400",
                   "LoadReplyText/18400", Reading::PeakRatio, 1.5}),
    AddComparison({"GetStatus / bare DOM load peak heap, 10 MB reply", "GetStatusOnReply/184000",
                   "LoadReplyText/184000", Reading::PeakRatio, 1.5}),
};

}  // namespace
}  // namespace kestrune::bench
