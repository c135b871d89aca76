#include "bench/listing_case.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

#include "bench/test_documents.h"
#include "dom_backends/platform_dom_document.h"
#include "engine/byte_array.h"
#include "engine/utf8.h"
#include "engine/wbxml_converter.h"

namespace kestrune::bench {
namespace {

std::unique_ptr<ListingCase> Build(std::size_t files, std::size_t payloadUnits) {
  auto listing = std::make_unique<ListingCase>();
  listing->xml = UniqueBstr::Copy(testdocs::FileListingReply(files, payloadUnits));
  CWbxmlConverter engine(CreatePlatformDomDocument);
  ScopedVariant stream;
  if (engine.XmlToWbxml(listing->xml.Get(), stream.Get()) != S_FALSE) {
    throw std::runtime_error("XmlToWbxml failed on the generated listing");
  }
  std::int32_t count = 0;
  TaskMemBytes bytes = VariantToBytes(stream.Ref(), &count);
  if (!bytes) throw std::runtime_error("no bytes in the encoded listing");
  listing->wbxml.assign(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(count));
  if (engine.WbxmlToXml(bytes.get(), count, nullptr, listing->decoded.Out()) != S_OK) {
    throw std::runtime_error("WbxmlToXml failed on the encoded listing");
  }
  listing->decodedUtf8 = ToUtf8(listing->decoded.View()).size();
  return listing;
}

}  // namespace

const ListingCase& Listing(std::size_t files, std::size_t payloadUnits) {
  static std::map<std::pair<std::size_t, std::size_t>, std::unique_ptr<ListingCase>> built;
  std::unique_ptr<ListingCase>& slot = built[{files, payloadUnits}];
  if (!slot) slot = Build(files, payloadUnits);
  return *slot;
}

}  // namespace kestrune::bench
