// WbxmlToXml on a large listing, warm (the engine's second call onwards)
// and cold (a fresh engine's first call), against a memcpy of the BSTR
// bytes it writes (the copy into fresh pages it is held against is in
// fresh_page_paths.cpp).
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_path.h"
#include "bench/listing_case.h"
#include "dom_backends/platform_dom_document.h"
#include "engine/wbxml_converter.h"

namespace kestrune::bench {
namespace {

std::size_t BstrBytes(const ListingCase& listing) { return SysStringByteLen(listing.decoded.Get()); }

class Decode : public PathRun {
 public:
  // One untimed call: the engine is warm, and the allocator has settled
  // after building the listing, whose first large allocation is slow.
  explicit Decode(std::size_t files) : m_listing(Listing(files)) {
    Reset();
    Once();
  }
  void Reset() override { m_engine = std::make_unique<CWbxmlConverter>(CreatePlatformDomDocument); }
  bool Once() override {
    UniqueBstr xml;
    return m_engine->WbxmlToXml(DataOf(m_listing.wbxml), static_cast<std::int32_t>(m_listing.wbxml.size()), nullptr,
                                xml.Out()) == S_OK;
  }
  double Bytes() const override { return static_cast<double>(m_listing.decodedUtf8); }
  std::map<std::string, double> Counters() const override {
    return {{"stream_bytes", static_cast<double>(m_listing.wbxml.size())},
            {"bstr_bytes", static_cast<double>(BstrBytes(m_listing))}};
  }

 private:
  const ListingCase& m_listing;
  std::unique_ptr<CWbxmlConverter> m_engine;
};

class MemcpyBstrBytes final : public PathRun {
 public:
  explicit MemcpyBstrBytes(std::size_t files) : m_from(BstrBytes(Listing(files)), 'x'), m_to(m_from.size(), 'y') {}
  bool Once() override {
    std::memcpy(m_to.data(), m_from.data(), m_from.size());
    KeepMemory();
    return true;
  }
  double Bytes() const override { return static_cast<double>(m_from.size()); }

 private:
  std::vector<char> m_from;
  std::vector<char> m_to;
};

[[maybe_unused]] const bool kPaths[] = {
    AddSizedPath<Decode>("Decode", kSmallFiles),
    AddSizedPath<Decode>("Decode", kLargeFiles),
    AddSizedPath<Decode>("Decode", kHugeFiles),
    AddPath({"DecodeCold/" + std::to_string(kLargeFiles), [] { return std::make_unique<Decode>(kLargeFiles); }, true}),
    AddPath({"DecodeCold/" + std::to_string(kHugeFiles), [] { return std::make_unique<Decode>(kHugeFiles); }, true}),
    AddSizedPath<MemcpyBstrBytes>("MemcpyBstrBytes", kLargeFiles, true),
};

}  // namespace
}  // namespace kestrune::bench
