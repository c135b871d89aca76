#include "packages/package_steps.h"

#include <limits>
#include <new>
#include <stdexcept>

#include "engine/byte_array.h"
#include "engine/wbxml_framing.h"
#include "packages/decimal_text.h"
#include "platform/automation_holders.h"

namespace kestrune::packages {
namespace {

ByteArrayStore g_byteArrayStore = BytesToVariant;

}  // namespace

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

HRESULT EncodePackage(CWbxmlConverter& engine, DomDocument& document, std::int32_t dataLength,
                      ByteString& package, CWbxmlConverter::PlaceholderSpot* spot) {
  DomNodePtr root = document.FirstChild();
  if (root == nullptr) return E_FAIL;
  package = engine.EncodeNode(*root, dataLength, spot);
  root.reset();
  // In place: the body's buffer usually has room for the header.
  package.insert(0, reinterpret_cast<const char*>(wbxml::kHeader), wbxml::kHeaderSize);
  if (spot != nullptr && spot->offset != CWbxmlConverter::PlaceholderSpot::kNone) spot->offset += wbxml::kHeaderSize;
  return S_OK;
}

HRESULT StorePackage(const ByteString& package, VARIANT* out) {
  if (package.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return E_FAIL;
  VARIANT& target = *Required(out);
  ScopedVariant stored;
  const HRESULT hr = StoreByteArray(reinterpret_cast<const BYTE*>(package.data()),
                                    static_cast<std::int32_t>(package.size()), stored.Get());
  if (FAILED(hr)) return hr;
  target = stored.Release();
  return hr;
}

HRESULT BuildPackage(CWbxmlConverter& engine, OleStringView text, DataSection dataSection, VARIANT* out) {
  OleString content;
  DomDocument* document = engine.PrepareDocument(text, dataSection == DataSection::kCut ? &content : nullptr);
  if (document == nullptr) return E_FAIL;
  // A longer cut content makes a package no byte array can hold.
  if (content.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return E_FAIL;
  ByteString package;
  const HRESULT hr = EncodePackage(engine, *document, static_cast<std::int32_t>(content.size()), package);
  if (FAILED(hr)) return hr;
  return StorePackage(package, out);
}

HRESULT StoreByteArray(const BYTE* bytes, std::int32_t count, VARIANT* out) {
  return g_byteArrayStore(bytes, count, out);
}

ByteArrayStore ReplaceByteArrayStore(ByteArrayStore store) {
  ByteArrayStore previous = g_byteArrayStore;
  g_byteArrayStore = store != nullptr ? store : BytesToVariant;
  return previous;
}

}  // namespace kestrune::packages
