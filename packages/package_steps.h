// The pieces every request builder shares: the ID fragment, the document
// text, and the package steps P1 (load), P2 (root), P3 (encode), P4 (store);
// P2 and P3 are the engine's EncodeDocument, P4 its StoreByteString.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "engine/byte_array.h"
#include "engine/wbxml_converter.h"
#include "platform/errors.h"

namespace kestrune::packages {

// "<ID>" + the decimal digits of id + "</ID>"; empty for 0.
OleString IdFragment(ULONG id);

// The pieces in order as one text; CAtlException(E_OUTOFMEMORY) when it
// cannot be allocated.
OleString JoinText(std::initializer_list<OleStringView> pieces);

// Whether P1 cuts the content of a Data section out of the text; the cut
// content's length is then the data length of P3.
enum class DataSection { kCut, kKept };

// P1 to P4 for a document text. The builders' success is S_FALSE.
HRESULT BuildPackage(CWbxmlConverter& engine, OleStringView text, DataSection dataSection, VARIANT* out);


}  // namespace kestrune::packages
