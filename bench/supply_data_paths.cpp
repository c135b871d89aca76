// BuildSupplyDataPackage over a 64 MiB block at 64 KiB objects: the
// whole-block protocol, one memmove of each call's remainder, and the
// windowed way of calling.
#include <algorithm>
#include <cstring>
#include <vector>

#include "bench/bench_path.h"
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

class SupplyWholeBlock final : public PathRun {
 public:
  void Reset() override {
    VariantClear(m_data.Get());
    BytesToVariant(Block().data(), static_cast<std::int32_t>(Block().size()), m_data.Get());
  }
  bool Once() override {
    m_calls = 0;
    while (m_data.Ref().vt != VT_EMPTY) {
      ScopedVariant package;
      if (m_engine.BuildSupplyDataPackage(Fragment().Get(), kTaskId, kMaxObjSize, m_data.Get(), package.Get()) !=
          S_FALSE) {
        return false;
      }
      ++m_calls;
    }
    return true;
  }
  double Bytes() const override { return static_cast<double>(kBlockSize); }
  std::map<std::string, double> Counters() const override { return {{"calls", static_cast<double>(m_calls)}}; }

 private:
  CWbxmlConverter m_engine{CreatePlatformDomDocument};
  ScopedVariant m_data;
  std::size_t m_calls = 0;
};

class MemmoveEachRemainder final : public PathRun {
 public:
  bool Once() override {
    for (std::size_t left = m_buffer.size(); left > kChunk; left -= kChunk) {
      std::memmove(m_buffer.data(), m_buffer.data() + kChunk, left - kChunk);
      KeepMemory();
    }
    return true;
  }
  double Bytes() const override { return static_cast<double>(kBlockSize); }

 private:
  std::vector<BYTE> m_buffer = Block();
};

// The caller passes the next chunk and one byte more, so that MoreData is set
// and only that byte comes back.
class SupplyWindowed final : public PathRun {
 public:
  bool Once() override {
    const std::vector<BYTE>& block = Block();
    for (std::size_t offset = 0; offset < block.size();) {
      const std::size_t window = std::min(kChunk + 1, block.size() - offset);
      ScopedVariant data;
      BytesToVariant(block.data() + offset, static_cast<std::int32_t>(window), data.Get());
      ScopedVariant package;
      if (m_engine.BuildSupplyDataPackage(Fragment().Get(), kTaskId, kMaxObjSize, data.Get(), package.Get()) !=
          S_FALSE) {
        return false;
      }
      offset += std::min(window, kChunk);
    }
    return true;
  }
  double Bytes() const override { return static_cast<double>(kBlockSize); }

 private:
  CWbxmlConverter m_engine{CreatePlatformDomDocument};
};

[[maybe_unused]] const bool kPaths[] = {
    AddPath({"SupplyWholeBlock", [] { return std::make_unique<SupplyWholeBlock>(); }, true}),
    AddPath({"MemmoveEachRemainder", [] { return std::make_unique<MemmoveEachRemainder>(); }, false, true}),
    AddPath({"SupplyWindowed", [] { return std::make_unique<SupplyWindowed>(); }}),
};

}  // namespace
}  // namespace kestrune::bench
