// A bare DOM load of each hostile shape against a plain reply: the cost per
// MB of text must stay within 3 times the plain one's.
#include <string>

#include <benchmark/benchmark.h>

#include "bench/hostile_shapes.h"
#include "bench/ratio_report.h"
#include "dom_backends/platform_dom_document.h"
#include "engine/dom.h"

namespace kestrune::bench {
namespace {

constexpr std::size_t kShapeSize = 4'000'000;

void LoadShape(benchmark::State& state, const HostileShape& shape) {
  const OleString text = shape.make(kShapeSize);
  DomDocumentPtr document = CreatePlatformDomDocument();
  if (!document) {
    state.SkipWithError("no DOM document");
    return;
  }
  for (auto _ : state) {
    if (!document->LoadXml(text)) {
      state.SkipWithError("LoadXml failed");
      break;
    }
  }
  state.counters[kBytesCounter] = static_cast<double>(text.size());
}

const std::string kPrefix = "LoadShape/";

[[maybe_unused]] const bool kRegistered = [] {
  for (const HostileShape& shape : kHostileShapes) {
    benchmark::RegisterBenchmark((kPrefix + shape.name).c_str(), LoadShape, shape)->Unit(benchmark::kMillisecond);
    if (shape.make == kHostileShapes[0].make) continue;
    AddComparison({std::string("load cost per MB, ") + shape.name + " / plain", kPrefix + shape.name,
                   kPrefix + kHostileShapes[0].name, Reading::CostPerByteRatio, 3.0});
  }
  return true;
}();

}  // namespace
}  // namespace kestrune::bench
