// WbxmlToXml on a large listing, against memcpy of as many bytes as the XML
// it produces.
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_path.h"
#include "bench/listing_case.h"
#include "dom_backends/platform_dom_document.h"
#include "engine/wbxml_converter.h"

namespace kestrune::bench {
namespace {

class Decode final : public PathRun {
 public:
  explicit Decode(std::size_t files) : m_listing(Listing(files)) {}
  bool Once() override {
    UniqueBstr xml;
    return m_engine.WbxmlToXml(BytesOf(m_listing.wbxml), static_cast<std::int32_t>(m_listing.wbxml.size()), nullptr,
                               xml.Out()) == S_OK;
  }
  double Bytes() const override { return static_cast<double>(m_listing.decodedUtf8); }
  std::map<std::string, double> Counters() const override {
    return {{"stream_bytes", static_cast<double>(m_listing.wbxml.size())}};
  }

 private:
  const ListingCase& m_listing;
  CWbxmlConverter m_engine{CreatePlatformDomDocument};
};

class MemcpyDecodedSize final : public PathRun {
 public:
  explicit MemcpyDecodedSize(std::size_t files)
      : m_from(Listing(files).decodedUtf8, 'x'), m_to(m_from.size(), 'y') {}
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
    AddSizedPath<MemcpyDecodedSize>("MemcpyDecodedSize", kLargeFiles, true),
};

}  // namespace
}  // namespace kestrune::bench
