// XmlToWbxml on the listing's text, against a bare load of the same text
// into the same DOM backend.
#include <benchmark/benchmark.h>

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
