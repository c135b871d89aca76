// XmlToWbxml on the listing's text, against a bare load of the same text
// into the same DOM backend.
#include <benchmark/benchmark.h>

#include "bench/heap_meter.h"
#include "bench/listing_case.h"
#include "bench/ratio_report.h"
#include "dom_backends/platform_dom_document.h"
#include "engine/dom.h"
#include "engine/wbxml_converter.h"

namespace kestrune::bench {
namespace {

double TextBytes(const ListingCase& listing) {
  return static_cast<double>(listing.xml.View().size() * sizeof(OLECHAR));
}

void Encode(benchmark::State& state) {
  const ListingCase& listing = Listing(static_cast<std::size_t>(state.range(0)));
  CWbxmlConverter engine(CreatePlatformDomDocument);
  for (auto _ : state) {
    ScopedVariant stream;
    if (engine.XmlToWbxml(listing.xml.Get(), stream.Get()) != S_FALSE) {
      state.SkipWithError("XmlToWbxml failed");
      break;
    }
  }
  state.counters[kBytesCounter] = TextBytes(listing);
}
BENCHMARK(Encode)->Arg(kSmallFiles)->Arg(kLargeFiles)->Arg(kHugeFiles)->Unit(benchmark::kMillisecond);

// The walk alone: EncodeNode on the listing, loaded once.
void EncodeWalk(benchmark::State& state) {
  const ListingCase& listing = Listing(static_cast<std::size_t>(state.range(0)));
  CWbxmlConverter engine(CreatePlatformDomDocument);
  OleString content;
  DomDocument* document = engine.PrepareDocument(listing.xml.View(), &content);
  DomNodePtr root = document == nullptr ? nullptr : document->FirstChild();
  if (root == nullptr) {
    state.SkipWithError("PrepareDocument failed");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(engine.EncodeNode(*root, 0));
  state.counters[kBytesCounter] = TextBytes(listing);
}
BENCHMARK(EncodeWalk)->Arg(kSmallFiles)->Arg(kLargeFiles)->Arg(kHugeFiles)->Unit(benchmark::kMillisecond);

// A listing of about 32 MB of UTF-16 text in small elements.
constexpr int kHeapFiles = 200'000;

// The most heap that two conversions of the listing on one new engine hold
// at once, the caller's text included: the second call starts with what the
// first one left in the engine.
void EncodePeakHeap(benchmark::State& state) {
  const ListingCase& listing = Listing(static_cast<std::size_t>(state.range(0)));
  std::size_t peak = 0;
  for (auto _ : state) {
    const HeapMeter meter;
    {
      const UniqueBstr xml = UniqueBstr::Copy(listing.xml.View());
      CWbxmlConverter engine(CreatePlatformDomDocument);
      for (int call = 0; call < 2; ++call) {
        ScopedVariant stream;
        if (engine.XmlToWbxml(xml.Get(), stream.Get()) != S_FALSE) {
          state.SkipWithError("XmlToWbxml failed");
          return;
        }
      }
    }
    peak = meter.Peak();
  }
  state.counters[kBytesCounter] = TextBytes(listing);
  state.counters[kPeakHeapCounter] = static_cast<double>(peak);
}
BENCHMARK(EncodePeakHeap)->Arg(kHeapFiles)->Iterations(1)->Unit(benchmark::kMillisecond);

void LoadXml(benchmark::State& state) {
  const ListingCase& listing = Listing(static_cast<std::size_t>(state.range(0)));
  DomDocumentPtr document = CreatePlatformDomDocument();
  if (!document) {
    state.SkipWithError("no DOM document");
    return;
  }
  for (auto _ : state) {
    if (!document->LoadXml(listing.xml.View())) {
      state.SkipWithError("LoadXml failed");
      break;
    }
  }
  state.counters[kBytesCounter] = TextBytes(listing);
}
BENCHMARK(LoadXml)->Arg(kSmallFiles)->Arg(kLargeFiles)->Arg(kHugeFiles)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kComparisons[] = {
    AddComparison({"encoder ms per MB of UTF-16 text, 100,000 files", "Encode/100000", "", Reading::MsPerMB, 0}),
    AddComparison({"encoder peak heap / text bytes, 200,000 files", "EncodePeakHeap/200000/iterations:1", "",
                   Reading::PeakHeapPerByte, 12.0}),
    AddComparison({"encoder speed / bare DOM load speed, 100,000 files", "Encode/100000",
                   "LoadXml/100000", Reading::SpeedRatio, 0.8}),
    AddComparison({"encoder time 100,000 / 10,000 files", "Encode/100000", "Encode/10000",
                   Reading::TimeRatio, 11.0}),
    AddComparison({"encoder time 1,000,000 / 100,000 files", "Encode/1000000", "Encode/100000",
                   Reading::TimeRatio, 11.0}),
    // The encoder cannot scale better than the load it starts with.
    AddComparison({"bare DOM load time 100,000 / 10,000 files", "LoadXml/100000", "LoadXml/10000",
                   Reading::TimeRatio, 11.0}),
    AddComparison({"bare DOM load time 1,000,000 / 100,000 files", "LoadXml/1000000", "LoadXml/100000",
                   Reading::TimeRatio, 11.0}),
};

}  // namespace
}  // namespace kestrune::bench
