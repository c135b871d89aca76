// A file listing reply in its three forms, built once per size.
#pragma once

#include <cstddef>

#include "platform/automation_holders.h"
#include "platform/ole_string.h"

namespace kestrune::bench {

// Listing sizes, ten times apart, for the throughput and linearity targets.
inline constexpr int kSmallFiles = 10'000;
inline constexpr int kLargeFiles = 100'000;
inline constexpr int kHugeFiles = 1'000'000;
// A listing of about 32 MB of UTF-16 text in small elements, for peak heap.
inline constexpr int kHeapFiles = 200'000;

struct ListingCase {
  UniqueBstr xml;               // the reply as the encoder takes it
  ByteString wbxml;             // XmlToWbxml of xml
  UniqueBstr decoded;           // WbxmlToXml of wbxml: the text a reader loads
  std::size_t decodedUtf8 = 0;  // size of decoded in UTF-8
};

// The reply of testdocs::FileListingReply(files, payloadUnits), converted
// with the engine; throws std::runtime_error when a conversion fails.
const ListingCase& Listing(std::size_t files, std::size_t payloadUnits = 0);

inline const BYTE* DataOf(const ByteString& bytes) { return reinterpret_cast<const BYTE*>(bytes.data()); }

}  // namespace kestrune::bench
