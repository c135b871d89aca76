// hostile_shapes_timing: the load cost per MB of each hostile shape against
// a plain reply, without Google Benchmark, so that the Windows build can
// measure MSXML under Wine. Prints one line per shape; exits 1 when a shape
// costs more than 3 times the plain reply per MB or fails to load.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/hostile_shapes.h"
#include "dom_backends/platform_dom_document.h"
#include "engine/dom.h"
#include "platform/apartment.h"

namespace kestrune::bench {
namespace {

constexpr double kTargetRatio = 3.0;

// Seconds per character of the fastest of a few loads, or a negative value
// when the text does not load.
double SecondsPerCharacter(DomDocument& document, const OleString& text) {
  double best = 1e30;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    if (!document.LoadXml(text)) return -1;
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best / static_cast<double>(text.size());
}

int Run(std::size_t size) {
  DomDocumentPtr document = CreatePlatformDomDocument();
  if (!document) {
    std::fputs("no DOM document\n", stderr);
    return 1;
  }
  std::printf("%-24s %10s %10s  (%zu characters each)\n", "shape", "MB/s", "cost/plain", size);
  double plain = 0;
  bool met = true;
  for (const HostileShape& shape : kHostileShapes) {
    const double cost = SecondsPerCharacter(*document, shape.make(size));
    if (cost < 0) {
      std::printf("%-24s does not load\n", shape.name);
      met = false;
      continue;
    }
    if (plain == 0) plain = cost;
    const double ratio = cost / plain;
    met = met && ratio <= kTargetRatio;
    std::printf("%-24s %10.1f %10.2f%s\n", shape.name, 1e-6 / cost, ratio,
                ratio <= kTargetRatio ? "" : "  over target");
  }
  return met ? 0 : 1;
}

}  // namespace
}  // namespace kestrune::bench

int main(int argc, char** argv) {
  const kestrune::platform::ComApartment apartment;
  return kestrune::bench::Run(argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 4'000'000);
}
