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

// P4: the package as a new byte array in *out, made by store; *out is written
// only on success and its former value is not released. The builders' success is S_FALSE.
HRESULT StorePackage(const ByteArrayStore& store, const ByteString& package, VARIANT* out);

// Whether P1 cuts the content of a Data section out of the text; the cut
// content's length is then the data length of P3.
enum class DataSection { kCut, kKept };

// P1 to P4 for a document text.
HRESULT BuildPackage(CWbxmlConverter& engine, OleStringView text, DataSection dataSection, VARIANT* out);

// The place an output parameter names; a null pointer raises E_POINTER
// when the result comes to be stored.
template <typename T>
T& OutParameter(T* pointer) {
  if (pointer == nullptr) throw HResultException(E_POINTER);
  return *pointer;
}

// The result of work, or E_CAUGHT_EXCEPTION for any exception it raised.
template <typename Work>
HRESULT CatchingEveryException(Work&& work) noexcept {
  try {
    return work();
  } catch (...) {
    return E_CAUGHT_EXCEPTION;
  }
}

}  // namespace kestrune::packages
