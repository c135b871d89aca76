// The pieces every request builder shares: the ID fragment, the document
// text, and the package steps P1 (load), P2 (root), P3 (encode), P4 (store).
#pragma once

#include <cstdint>
#include <initializer_list>

#include "engine/wbxml_converter.h"
#include "platform/errors.h"

namespace kestrune::packages {

// "<ID>" + the decimal digits of id + "</ID>"; empty for 0.
OleString IdFragment(ULONG id);

// The pieces in order as one text; CAtlException(E_OUTOFMEMORY) when it
// cannot be allocated.
OleString JoinText(std::initializer_list<OleStringView> pieces);

// P2 and P3 with data length dataLength, and the WBXML header in front:
// the package bytes. E_FAIL when the document has no first child. With a
// spot, its offset is where the placeholder it names begins, counted from
// the package's first byte.
HRESULT EncodePackage(CWbxmlConverter& engine, DomDocument& document, std::int32_t dataLength,
                      ByteString& package, CWbxmlConverter::PlaceholderSpot* spot = nullptr);

// P4: the package as a new byte array in *out; *out is written only on
// success and its former value is not released. The builders' success is S_FALSE.
HRESULT StorePackage(const ByteString& package, VARIANT* out);

// Whether P1 cuts the content of a Data section out of the text; the cut
// content's length is then the data length of P3.
enum class DataSection { kCut, kKept };

// P1 to P4 for a document text.
HRESULT BuildPackage(CWbxmlConverter& engine, OleStringView text, DataSection dataSection, VARIANT* out);

// Stores count bytes as a byte array in *out (former value not released):
// BytesToVariant, or the store a test put in place.
HRESULT StoreByteArray(const BYTE* bytes, std::int32_t count, VARIANT* out);

// Test seam: replaces the byte-array store (null restores BytesToVariant)
// and returns the one in place before.
using ByteArrayStore = HRESULT (*)(const BYTE* bytes, std::int32_t count, VARIANT* out);
ByteArrayStore ReplaceByteArrayStore(ByteArrayStore store);

}  // namespace kestrune::packages
