// BuildSupplyDataPackage over a 64 MiB block at 64 KiB objects: the
// whole-block protocol against one memmove of each call's remainder, and the
// windowed way of calling.
#include <algorithm>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/ratio_report.h"
#include "dom_backends/platform_dom_document.h"
#include "engine/byte_array.h"
#include "engine/wbxml_converter.h"
#include "platform/automation_holders.h"

namespace kestrune::bench {
namespace {

constexpr std::size_t kBlockSize = 64u << 20;
constexpr ULONG kMaxObjSize = 65'536;
constexpr std::size_t kChunk = kMaxObjSize - 256;
constexpr ULONG kTaskId = 3;

const std::vector<BYTE>& Block() {
  static const std::vector<BYTE> block = [] {
    std::vector<BYTE> bytes(kBlockSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(i * 131 + (i >> 12));
    return bytes;
  }();
  return block;
}

const UniqueBstr& Fragment() {
  static const UniqueBstr fragment = UniqueBstr::Copy(OLESTR("<SID>7</SID>"));
  return fragment;
}

void SupplyWholeBlock(benchmark::State& state) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  const std::vector<BYTE>& block = Block();
  std::size_t calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ScopedVariant data;
    BytesToVariant(block.data(), static_cast<std::int32_t>(block.size()), data.Get());
    calls = 0;
    state.ResumeTiming();
    while (data.Ref().vt != VT_EMPTY) {
      ScopedVariant package;
      if (engine.BuildSupplyDataPackage(Fragment().Get(), kTaskId, kMaxObjSize, data.Get(), package.Get()) !=
          S_FALSE) {
        state.SkipWithError("BuildSupplyDataPackage failed");
        return;
      }
      ++calls;
    }
  }
  state.counters[kBytesCounter] = static_cast<double>(kBlockSize);
  state.counters["calls"] = static_cast<double>(calls);
}
BENCHMARK(SupplyWholeBlock)->Unit(benchmark::kMillisecond);

void MemmoveEachRemainder(benchmark::State& state) {
  std::vector<BYTE> buffer = Block();
  for (auto _ : state) {
    for (std::size_t left = buffer.size(); left > kChunk; left -= kChunk) {
      std::memmove(buffer.data(), buffer.data() + kChunk, left - kChunk);
      benchmark::ClobberMemory();
    }
  }
  state.counters[kBytesCounter] = static_cast<double>(kBlockSize);
}
BENCHMARK(MemmoveEachRemainder)->Unit(benchmark::kMillisecond);

// The caller passes the next chunk and one byte more, so that MoreData is set
// and only that byte comes back.
void SupplyWindowed(benchmark::State& state) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  const std::vector<BYTE>& block = Block();
  for (auto _ : state) {
    for (std::size_t offset = 0; offset < block.size();) {
      const std::size_t window = std::min(kChunk + 1, block.size() - offset);
      ScopedVariant data;
      BytesToVariant(block.data() + offset, static_cast<std::int32_t>(window), data.Get());
      ScopedVariant package;
      if (engine.BuildSupplyDataPackage(Fragment().Get(), kTaskId, kMaxObjSize, data.Get(), package.Get()) !=
          S_FALSE) {
        state.SkipWithError("BuildSupplyDataPackage failed");
        return;
      }
      offset += std::min(window, kChunk);
    }
  }
  state.counters[kBytesCounter] = static_cast<double>(kBlockSize);
}
BENCHMARK(SupplyWindowed)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kComparisons[] = {
    AddComparison({"SupplyData whole block / memmove of remainders", "SupplyWholeBlock",
                   "MemmoveEachRemainder", Reading::TimeRatio, 1.2}),
    AddComparison({"SupplyData windowed payload GB/s", "SupplyWindowed", "", Reading::GBPerSecond, 2.0}),
};

}  // namespace
}  // namespace kestrune::bench
