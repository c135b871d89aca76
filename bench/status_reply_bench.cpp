// The GetStatus sequence on a 1 MB reply, against one bare DOM load of the
// reply's text.
#include <benchmark/benchmark.h>

#include "bench/listing_case.h"
#include "bench/ratio_report.h"
#include "dom_backends/platform_dom_document.h"
#include "engine/dom.h"
#include "engine/wbxml_converter.h"

namespace kestrune::bench {
namespace {

// About 1 MB of WBXML, with a payload of 64 KiB in its Data element.
constexpr std::size_t kFiles = 18'400;
constexpr std::size_t kPayload = 64 * 1024;

const ListingCase& Reply() { return Listing(kFiles, kPayload); }

void GetStatusSequence(benchmark::State& state) {
  const ListingCase& reply = Reply();
  const BYTE* bytes = BytesOf(reply.wbxml);
  const auto count = static_cast<std::int32_t>(reply.wbxml.size());
  CWbxmlConverter engine(CreatePlatformDomDocument);
  for (auto _ : state) {
    ULONG value = 0;
    ULONG id = 0;
    UniqueBstr xml;
    ScopedVariant data;
    if (engine.ReadTaskStatus(bytes, count, &value) != S_OK || engine.ReadTaskId(bytes, count, &id) != S_OK ||
        engine.WbxmlToXml(bytes, count, nullptr, xml.Out()) != S_OK ||
        engine.ExtractData(bytes, count, data.Get()) != S_OK) {
      state.SkipWithError("a GetStatus step failed");
      break;
    }
  }
  state.counters[kBytesCounter] = static_cast<double>(reply.wbxml.size());
}
BENCHMARK(GetStatusSequence)->Unit(benchmark::kMillisecond);

void LoadReplyText(benchmark::State& state) {
  const ListingCase& reply = Reply();
  DomDocumentPtr document = CreatePlatformDomDocument();
  if (!document) {
    state.SkipWithError("no DOM document");
    return;
  }
  for (auto _ : state) {
    if (!document->LoadXml(reply.decoded.View())) {
      state.SkipWithError("LoadXml failed");
      break;
    }
  }
  state.counters[kBytesCounter] = static_cast<double>(reply.wbxml.size());
}
BENCHMARK(LoadReplyText)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kComparisons[] = {
    AddComparison({"GetStatus sequence / bare DOM load, 1 MB reply", "GetStatusSequence", "LoadReplyText",
                   Reading::TimeRatio, 3.0}),
};

}  // namespace
}  // namespace kestrune::bench
