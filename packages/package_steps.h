// The pieces every request builder shares: the ID fragment, the document
// text, and the package steps P1 (load), P2 (root), P3 (encode), P4 (store);
// P1 to P3 are the engine's EncodeText, P4 its StoreByteString.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "engine/byte_array.h"
#include "engine/wbxml_converter.h"
#include "platform/errors.h"

namespace kestrune::packages {

// "<ID>" + the decimal digits of id + "</ID>"; empty for 0.
OleString IdFragment(ULONG id);

// The pieces in order as one text, in into (whose former text it replaces)
// for JoinTextInto; CAtlException(E_OUTOFMEMORY) when it cannot be
// allocated. No piece may view into.
OleString JoinText(std::initializer_list<OleStringView> pieces);
OleStringView JoinTextInto(std::initializer_list<OleStringView> pieces, OleString& into);

// Whether P1 cuts the content of a Data section out of the text (a text
// with one fails otherwise); the cut content's length is then the data
// length of P3.
using DataCut = CWbxmlConverter::DataCut;

// P1 to P4 for a document text, the package written in buffers' stream. The
// builders' success is S_FALSE.
HRESULT BuildPackage(CWbxmlConverter& engine, OleStringView text, DataCut cut, VARIANT* out,
                     CWbxmlConverter::KeptBuffers& buffers);

}  // namespace kestrune::packages
