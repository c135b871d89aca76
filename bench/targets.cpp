// kestrune_bench's targets: each compares two paths of one run, so that the
// machine's speed cancels out.
#include <string>

#include "bench/hostile_shapes.h"
#include "bench/ratio_report.h"

namespace kestrune::bench {
namespace {

[[maybe_unused]] const bool kComparisons[] = {
    AddComparison({"decoder time / memcpy of its BSTR bytes, 100,000 files", "Decode/100000", "MemcpyBstrBytes/100000",
                   Reading::TimeRatio, 5.0}),
    AddComparison({"cold decoder time / copy of its BSTR bytes to fresh pages, 100,000 files", "DecodeCold/100000",
                   "CopyToFreshPages/100000", Reading::TimeRatio, 1.2}),
    AddComparison({"cold decoder time / copy of its BSTR bytes to fresh pages, 1,000,000 files", "DecodeCold/1000000",
                   "CopyToFreshPages/1000000", Reading::TimeRatio, 1.2}),
    AddComparison({"decoder time 100,000 / 10,000 files", "Decode/100000", "Decode/10000", Reading::TimeRatio, 11.0}),
    AddComparison(
        {"decoder time 1,000,000 / 100,000 files", "Decode/1000000", "Decode/100000", Reading::TimeRatio, 11.0}),
    AddComparison({"encoder ms per MB of UTF-16 text, 100,000 files", "Encode/100000", "", Reading::MsPerMB, 0}),
    AddComparison({"encoder peak heap / text bytes, 2 calls, 200,000 files", "EncodeTwice/200000", "",
                   Reading::PeakPerByte, 3.0}),
    AddComparison({"encoder speed / bare DOM load speed, 100,000 files", "Encode/100000", "LoadXml/100000",
                   Reading::SpeedRatio, 0.8}),
    AddComparison({"encoder time / bare parse of its UTF-8 text, 100,000 files", "Encode/100000", "BareParse/100000",
                   Reading::TimeRatio, 0}),
    AddComparison({"encoder time / pugixml's parse of its UTF-8 text, 100,000 files", "Encode/100000",
                   "PugixmlParse/100000", Reading::TimeRatio, 1.4}),
    AddComparison({"encoder time 100,000 / 10,000 files", "Encode/100000", "Encode/10000", Reading::TimeRatio, 11.0}),
    AddComparison(
        {"encoder time 1,000,000 / 100,000 files", "Encode/1000000", "Encode/100000", Reading::TimeRatio, 11.0}),
    // The encoder cannot scale better than the load it starts with.
    AddComparison(
        {"bare DOM load time 100,000 / 10,000 files", "LoadXml/100000", "LoadXml/10000", Reading::TimeRatio, 11.0}),
    AddComparison({"bare DOM load time 1,000,000 / 100,000 files", "LoadXml/1000000", "LoadXml/100000",
                   Reading::TimeRatio, 11.0}),
    AddComparison({"SupplyData whole block / memmove of remainders", "SupplyWholeBlock", "MemmoveEachRemainder",
                   Reading::TimeRatio, 1.2}),
    AddComparison({"SupplyData windowed payload GB/s", "SupplyWindowed", "", Reading::GBPerSecond, 2.0}),
    AddComparison(
        {"GetStatus / bare DOM load, 1 MB reply", "GetStatus/18400", "LoadReplyText/18400", Reading::TimeRatio, 1.3}),
    AddComparison({"GetStatus / bare DOM load, 10 MB reply", "GetStatus/184000", "LoadReplyText/184000",
                   Reading::TimeRatio, 1.3}),
    AddComparison({"GetStatus / bare DOM load, 1 MB reply, tree-free goal", "GetStatus/18400", "LoadReplyText/18400",
                   Reading::TimeRatio, 0.7}),
    AddComparison({"GetStatus / bare DOM load, 10 MB reply, tree-free goal", "GetStatus/184000", "LoadReplyText/184000",
                   Reading::TimeRatio, 0.7}),
    // The call's own peak: the WBXML its caller holds is left out (a third
    // of the text's bytes); the text and payload it returns are counted.
    AddComparison({"GetStatus call's peak heap, WBXML aside / reply text bytes, 1 MB reply", "GetStatus/18400", "",
                   Reading::CallPeakPerText, 1.2}),
    AddComparison({"GetStatus call's peak heap, WBXML aside / reply text bytes, 10 MB reply", "GetStatus/184000", "",
                   Reading::CallPeakPerText, 1.2}),
    AddComparison({"GetStatus / bare DOM load peak heap, 1 MB reply", "GetStatus/18400", "LoadReplyText/18400",
                   Reading::PeakRatio, 1.5}),
    AddComparison({"GetStatus / bare DOM load peak heap, 10 MB reply", "GetStatus/184000", "LoadReplyText/184000",
                   Reading::PeakRatio, 1.5}),
};

// The load cost per MB of each hostile shape within 3 times the plain reply's.
[[maybe_unused]] const bool kShapeComparisons = [] {
  const std::string plain = std::string(kLoadShapePrefix) + kHostileShapes[0].name;
  for (const HostileShape& shape : kHostileShapes) {
    if (shape.make == kHostileShapes[0].make) continue;
    AddComparison({std::string("load cost per MB, ") + shape.name + " / plain",
                   std::string(kLoadShapePrefix) + shape.name, plain, Reading::CostPerByteRatio, 3.0});
  }
  return true;
}();

}  // namespace
}  // namespace kestrune::bench
