// The byte array of a SupplyData package, its data in a block the engine
// made for it during the call before. A host sending a large block calls
// with packages of one size, one after the other: the block made while the
// last package and the caller's window were still in use keeps the heap
// from giving back the pages they free (Wine's heap decommits those at the
// end of a free region), so each package's data lands on pages already
// touched instead of fresh ones; and the data is not zeroed before the
// package is written over it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/byte_array.h"
#include "engine/wbxml_converter.h"
#include "platform/array_data.h"

namespace kestrune {

struct CWbxmlConverter::SupplyDataBlock {
  platform::ArrayData data;
  std::uint32_t size = 0;
};

namespace packages {

// The largest block kept between calls (a host's maximum object size is
// usually 64 KiB; far larger blocks come from fresh pages whatever is kept).
constexpr std::size_t kMaxKeptBlockBytes = 256 * 1024;

// Stores count bytes, which write fills, as a byte array in variant as
// WriteByteArray does, its data the kept block when that is count bytes
// long; then keeps a new block of count bytes (at most kMaxKeptBlockBytes)
// for the next call. E_FAIL when memory runs out (variant then holds a
// null array); losing the kept block is no failure.
HRESULT StoreInKeptBlock(CWbxmlConverter::SupplyDataBlockPtr& kept, std::int32_t count, const ByteWriter& write,
                         VARIANT* variant);

// store is WriteByteArray itself, so that StoreInKeptBlock may stand in for
// it; a stand-in that a test gives the engine is used as given.
bool IsWriteByteArray(const ByteArrayStore& store);

}  // namespace packages
}  // namespace kestrune
