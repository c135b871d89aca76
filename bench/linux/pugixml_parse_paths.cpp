// pugixml's parse of the listing's UTF-8 form, a reference for the encoder's
// speed: a fast DOM parser that builds its own tree. Built when the package
// is installed (Debian's libpugixml-dev).
#include <pugixml.hpp>

#include "bench/bench_path.h"
#include "bench/listing_case.h"
#include "engine/utf8.h"

namespace kestrune::bench {
namespace {

class PugixmlParse final : public PathRun {
 public:
  explicit PugixmlParse(std::size_t files) : m_listing(Listing(files)), m_utf8(ToUtf8(m_listing.xml.View())) {}
  bool Once() override {
    pugi::xml_document document;
    return static_cast<bool>(document.load_buffer(m_utf8.data(), m_utf8.size()));
  }
  double Bytes() const override { return static_cast<double>(m_listing.xml.View().size() * sizeof(OLECHAR)); }

 private:
  const ListingCase& m_listing;
  const ByteString m_utf8;
};

[[maybe_unused]] const bool kPaths[] = {AddSizedPath<PugixmlParse>("PugixmlParse", kLargeFiles, true)};

}  // namespace
}  // namespace kestrune::bench
