// The GetStatus sequence on a 1 MB reply, and one bare DOM load of the
// reply's text.
#include <stdexcept>

#include "bench/bench_path.h"
#include "bench/listing_case.h"
#include "dom_backends/platform_dom_document.h"
#include "engine/dom.h"
#include "engine/wbxml_converter.h"

namespace kestrune::bench {
namespace {

// About 1 MB of WBXML, with a payload of 64 KiB in its Data element.
constexpr std::size_t kFiles = 18'400;
constexpr std::size_t kPayload = 64 * 1024;

const ListingCase& Reply() { return Listing(kFiles, kPayload); }

class GetStatusSequence final : public PathRun {
 public:
  bool Once() override {
    const BYTE* bytes = BytesOf(m_reply.wbxml);
    const auto count = static_cast<std::int32_t>(m_reply.wbxml.size());
    ULONG value = 0;
    ULONG id = 0;
    UniqueBstr xml;
    ScopedVariant data;
    return m_engine.ReadTaskStatus(bytes, count, &value) == S_OK && m_engine.ReadTaskId(bytes, count, &id) == S_OK &&
           m_engine.WbxmlToXml(bytes, count, nullptr, xml.Out()) == S_OK &&
           m_engine.ExtractData(bytes, count, data.Get()) == S_OK;
  }
  double Bytes() const override { return static_cast<double>(m_reply.wbxml.size()); }

 private:
  const ListingCase& m_reply = Reply();
  CWbxmlConverter m_engine{CreatePlatformDomDocument};
};

class LoadReplyText final : public PathRun {
 public:
  LoadReplyText() : m_document(CreatePlatformDomDocument()) {
    if (!m_document) throw std::runtime_error("no DOM document");
  }
  bool Once() override { return m_document->LoadXml(m_reply.decoded.View()); }
  double Bytes() const override { return static_cast<double>(m_reply.wbxml.size()); }

 private:
  const ListingCase& m_reply = Reply();
  DomDocumentPtr m_document;
};

[[maybe_unused]] const bool kPaths[] = {
    AddPath({"GetStatusSequence", [] { return std::make_unique<GetStatusSequence>(); }}),
    AddPath({"LoadReplyText", [] { return std::make_unique<LoadReplyText>(); }, false, true}),
};

}  // namespace
}  // namespace kestrune::bench
