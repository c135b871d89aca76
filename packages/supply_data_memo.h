// What a SupplyData call keeps of its package, so that a later call with the
// same text and ID builds its package without a load or an encode: the
// encoded bytes before the Data length and after the chunk, which do not
// depend on the chunk, per shape of package.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/byte_array.h"
#include "engine/wbxml_converter.h"
#include "platform/automation.h"
#include "platform/ole_string.h"

namespace kestrune {

struct CWbxmlConverter::SupplyDataMemo {
  // The shapes of package, each a tree of its own: a bare Data (no chunk),
  // Data with the whole payload, Data with a chunk and MoreData after it.
  enum Shape { kNoChunk, kWholeChunk, kSplitChunk, kShapes };
  struct Around {
    bool kept = false;
    ByteString before;  // the package up to the Data length
    ByteString after;   // from the END after the chunk
  };
  OleString xml;
  ULONG id = 0;
  std::array<Around, kShapes> shapes;
};

namespace packages {

using SupplyDataMemo = CWbxmlConverter::SupplyDataMemo;

// A package as the bytes around its chunk: those up to the chunk's Data
// length, that length (empty without a chunk), and those from the END after
// the chunk. Every package is stored from its pieces, so that one built from
// kept pieces is the package they were cut from.
struct PackagePieces {
  std::string_view before;
  std::string_view length;
  std::string_view after;
};

// The most a memo holds, its text and kept bytes together.
constexpr std::size_t kMaxMemoBytes = 256 * 1024;

SupplyDataMemo::Shape ShapeOf(bool split, std::int32_t chunkSize);

// The bytes kept for the text, ID and shape; null when none are.
const SupplyDataMemo::Around* KeptAround(const CWbxmlConverter::SupplyDataMemoPtr& memo, OleStringView xml, ULONG id,
                                         SupplyDataMemo::Shape shape);

// The pieces of a package of chunkSize bytes from kept bytes; length holds
// the Data length, which they view.
PackagePieces PiecesAround(const SupplyDataMemo::Around& around, std::int32_t chunkSize, ByteString& length);

// Keeps the pieces before and after of a package just built for the text
// and ID; memo then holds them for this text and ID only. aroundOnly: the
// chunk's placeholder was the only one, so nothing else in the package
// depends on the chunk's size. Keeps nothing beyond kMaxMemoBytes or when
// memory runs out, and then drops what memo held for another text or ID.
void KeepAround(CWbxmlConverter::SupplyDataMemoPtr& memo, OleStringView xml, ULONG id, SupplyDataMemo::Shape shape,
                const PackagePieces& pieces, bool aroundOnly) noexcept;

// Stores through store, into stored, the package of the pieces with the
// first chunkSize payload bytes after its length; chunkBytes receives where
// the chunk lies in the stored array. store's result; E_FAIL, with nothing
// stored, when the payload cannot be reached or the package does not fit a
// byte array.
HRESULT StorePackage(const PackagePieces& pieces, const VARIANT& payload, std::int32_t chunkSize,
                     const ByteArrayStore& store, VARIANT& stored, const BYTE*& chunkBytes);

}  // namespace packages
}  // namespace kestrune
