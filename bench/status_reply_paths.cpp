// GetStatus on 1 MB and 10 MB replies, and one bare DOM load of each
// reply's text.
#include <stdexcept>

#include "bench/bench_path.h"
#include "bench/listing_case.h"
#include "dom_backends/platform_dom_document.h"
#include "engine/dom.h"
#include "engine/wbxml_converter.h"

namespace kestrune::bench {
namespace {

// About 1 MB and 10 MB of WBXML, each with a payload of 64 KiB in its Data
// element.
constexpr std::size_t kFiles1MB = 18'400;
constexpr std::size_t kFiles10MB = 184'000;
constexpr std::size_t kPayload = 64 * 1024;

class GetStatus final : public PathRun {
 public:
  explicit GetStatus(std::size_t files) : m_reply(Listing(files, kPayload)) {}
  bool Once() override {
    ULONG value = 0;
    ULONG id = 0;
    UniqueBstr xml;
    ScopedVariant data;
    return m_engine.ReadStatusReply(DataOf(m_reply.wbxml), static_cast<std::int32_t>(m_reply.wbxml.size()), &id, &value,
                                    xml.Out(), data.Get()) == S_OK;
  }
  double Bytes() const override { return static_cast<double>(m_reply.wbxml.size()); }
  double InputHeld() const override { return static_cast<double>(m_reply.wbxml.size()); }
  std::map<std::string, double> Counters() const override {
    return {{kTextBytesCounter, static_cast<double>(m_reply.decoded.View().size() * sizeof(OLECHAR))}};
  }

 private:
  const ListingCase& m_reply;
  CWbxmlConverter m_engine{CreatePlatformDomDocument};
};

class LoadReplyText final : public PathRun {
 public:
  explicit LoadReplyText(std::size_t files)
      : m_reply(Listing(files, kPayload)), m_document(CreatePlatformDomDocument()) {
    if (!m_document) throw std::runtime_error("no DOM document");
  }
  bool Once() override { return m_document->LoadXml(m_reply.decoded.View()); }
  double Bytes() const override { return static_cast<double>(m_reply.wbxml.size()); }
  double InputHeld() const override { return static_cast<double>(m_reply.decoded.View().size() * sizeof(OLECHAR)); }

 private:
  const ListingCase& m_reply;
  DomDocumentPtr m_document;
};

[[maybe_unused]] const bool kPaths[] = {
    AddSizedPath<GetStatus>("GetStatus", kFiles1MB),
    AddSizedPath<GetStatus>("GetStatus", kFiles10MB),
    AddSizedPath<LoadReplyText>("LoadReplyText", kFiles1MB, true),
    AddSizedPath<LoadReplyText>("LoadReplyText", kFiles10MB, true),
};

}  // namespace
}  // namespace kestrune::bench
