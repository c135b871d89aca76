// WbxmlToXml on a large listing, against memcpy of as many bytes as the XML
// it produces.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/listing_case.h"
#include "bench/ratio_report.h"
#include "dom_backends/platform_dom_document.h"
#include "engine/wbxml_converter.h"

namespace kestrune::bench {
namespace {

void Decode(benchmark::State& state) {
  const ListingCase& listing = Listing(static_cast<std::size_t>(state.range(0)));
  CWbxmlConverter engine(CreatePlatformDomDocument);
  const auto count = static_cast<std::int32_t>(listing.wbxml.size());
  for (auto _ : state) {
    UniqueBstr xml;
    benchmark::DoNotOptimize(engine.WbxmlToXml(BytesOf(listing.wbxml), count, nullptr, xml.Out()));
  }
  state.counters[kBytesCounter] = static_cast<double>(listing.decodedUtf8);
  state.counters["stream_bytes"] = static_cast<double>(listing.wbxml.size());
}
BENCHMARK(Decode)->Arg(kSmallFiles)->Arg(kLargeFiles)->Arg(kHugeFiles)->Unit(benchmark::kMillisecond);

void MemcpyDecodedSize(benchmark::State& state) {
  const std::size_t size = Listing(static_cast<std::size_t>(state.range(0))).decodedUtf8;
  std::vector<char> from(size, 'x');
  std::vector<char> to(size, 'y');
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), size);
    benchmark::ClobberMemory();
  }
  state.counters[kBytesCounter] = static_cast<double>(size);
}
BENCHMARK(MemcpyDecodedSize)->Arg(kLargeFiles)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kComparisons[] = {
    AddComparison({"decoder speed / memcpy speed, 100,000 files", "Decode/100000",
                   "MemcpyDecodedSize/100000", Reading::SpeedRatio, 1.0 / 8}),
    AddComparison({"decoder time 100,000 / 10,000 files", "Decode/100000", "Decode/10000",
                   Reading::TimeRatio, 11.0}),
    AddComparison({"decoder time 1,000,000 / 100,000 files", "Decode/1000000", "Decode/100000",
                   Reading::TimeRatio, 11.0}),
};

}  // namespace
}  // namespace kestrune::bench
