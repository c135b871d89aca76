// A bare DOM load of each hostile shape, and of a plain reply of the same size.
#include <stdexcept>
#include <string>

#include "bench/bench_path.h"
#include "bench/hostile_shapes.h"
#include "dom_backends/platform_dom_document.h"
#include "engine/dom.h"

namespace kestrune::bench {
namespace {

class LoadShape final : public PathRun {
 public:
  explicit LoadShape(const HostileShape& shape)
      : m_text(shape.make(kHostileShapeSize)), m_document(CreatePlatformDomDocument()) {
    if (!m_document) throw std::runtime_error("no DOM document");
  }
  bool Once() override { return m_document->LoadXml(m_text); }
  double Bytes() const override { return static_cast<double>(m_text.size()); }

 private:
  const OleString m_text;
  DomDocumentPtr m_document;
};

[[maybe_unused]] const bool kRegistered = [] {
  for (const HostileShape& shape : kHostileShapes) {
    AddPath({std::string(kLoadShapePrefix) + shape.name, [&shape] { return std::make_unique<LoadShape>(shape); }, false,
             true});
  }
  return true;
}();

}  // namespace
}  // namespace kestrune::bench
