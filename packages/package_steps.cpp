#include "packages/package_steps.h"

#include <new>
#include <stdexcept>

#include "packages/decimal_text.h"

namespace kestrune::packages {

OleString IdFragment(ULONG id) {
  if (id == 0) return OleString();
  DecimalBuffer digits;
  return JoinText({OLESTR("<ID>"), WriteDecimal(id, digits), OLESTR("</ID>")});
}

OleString JoinText(std::initializer_list<OleStringView> pieces) {
  try {
    std::size_t size = 0;
    for (OleStringView piece : pieces) size += piece.size();
    OleString text;
    text.reserve(size);
    for (OleStringView piece : pieces) text.append(piece);
    return text;
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory();
  } catch (const std::length_error&) {
    ThrowOutOfMemory();
  }
}

HRESULT BuildPackage(CWbxmlConverter& engine, OleStringView text, DataCut cut, VARIANT* out) {
  ByteString package;
  const HRESULT hr = engine.EncodeText(text, CWbxmlConverter::StreamRoot::kFirstChild, cut,
                                       CWbxmlConverter::AfterEncode::kKeepTree, package);
  if (FAILED(hr)) return hr;
  return StoreByteString(package, out, engine.StoreByteArray());
}

}  // namespace kestrune::packages
