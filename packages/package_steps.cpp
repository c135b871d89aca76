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

OleStringView JoinTextInto(std::initializer_list<OleStringView> pieces, OleString& into) {
  try {
    std::size_t size = 0;
    for (OleStringView piece : pieces) size += piece.size();
    into.clear();
    into.reserve(size);
    for (OleStringView piece : pieces) into.append(piece);
    return into;
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory();
  } catch (const std::length_error&) {
    ThrowOutOfMemory();
  }
}

OleString JoinText(std::initializer_list<OleStringView> pieces) {
  OleString text;
  JoinTextInto(pieces, text);
  return text;
}

HRESULT BuildPackage(CWbxmlConverter& engine, OleStringView text, DataCut cut, VARIANT* out,
                     CWbxmlConverter::KeptBuffers& buffers) {
  ByteString& package = buffers.Stream();
  const HRESULT hr = engine.EncodeText(text, CWbxmlConverter::StreamRoot::kFirstChild, cut, package);
  if (FAILED(hr)) return hr;
  return StoreByteString(package, out, engine.StoreByteArray());
}

}  // namespace kestrune::packages
