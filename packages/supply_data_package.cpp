#include <algorithm>
#include <limits>
#include <string_view>

#include "engine/wbxml_framing.h"
#include "packages/package_steps.h"
#include "packages/supply_data_block.h"
#include "packages/supply_data_memo.h"
#include "packages/supply_data_payload.h"
#include "platform/automation_holders.h"

namespace kestrune {
namespace {

using packages::PayloadExtent;

constexpr std::int32_t kMaxCount = std::numeric_limits<std::int32_t>::max();

// Paths from the Vornal element.
constexpr OLECHAR kSidPath[] = OLESTR("Execute/SupplyData/SID");
constexpr OLECHAR kSidDataPath[] = OLESTR("Execute/SupplyData/SID/Data");

// The chunk limit n for a maximum object size of at least the allowance.
std::int32_t ChunkLimit(ULONG dwMaxObjSize) {
  return static_cast<std::int32_t>(std::min<ULONG>(dwMaxObjSize - CWbxmlConverter::kSupplyDataAllowance, kMaxCount));
}

HRESULT AppendElement(DomDocument& document, DomNode& parent, OleStringView name) {
  DomNodePtr element = document.CreateElement(name);
  if (element == nullptr) return E_FAIL;
  return parent.AppendChild(*element);
}

// SID gets a Data element unless one stands under a SID already, and a
// MoreData element, after it, when bytes remain for another package.
HRESULT AddDataElements(DomDocument& document, bool moreData) {
  DomNodePtr root = document.FirstChild();
  if (root == nullptr) return E_FAIL;
  DomNodePtr data;
  HRESULT hr = root->SelectSingleNode(kSidDataPath, data);
  if (FAILED(hr)) return hr;
  if (data != nullptr && !moreData) return S_OK;
  DomNodePtr sid;
  hr = root->SelectSingleNode(kSidPath, sid);
  if (FAILED(hr)) return hr;
  if (sid == nullptr) return E_FAIL;
  if (data == nullptr) {
    hr = AppendElement(document, *sid, OLESTR("Data"));
    if (FAILED(hr)) return hr;
  }
  return moreData ? AppendElement(document, *sid, OLESTR("MoreData")) : S_OK;
}

// The pieces of an encoded package around the placeholder that the encoder
// wrote for the Data element at kSidDataPath, the one the builder selected
// or appended. E_FAIL when the encoder wrote no placeholder for it, so the
// chunk would not travel.
HRESULT CutAroundPlaceholder(const ByteString& package, const CWbxmlConverter::PlaceholderSpot& spot,
                             std::int32_t chunkSize, packages::PackagePieces& pieces) {
  const std::string_view bytes(package);
  if (chunkSize == 0) {
    pieces = {{}, {}, bytes};
    return S_OK;
  }
  if (spot.offset == CWbxmlConverter::PlaceholderSpot::kNone) return E_FAIL;
  const std::size_t chunkAt = spot.offset;
  const std::size_t lengthSize = wbxml::AppendMbUInt32(chunkSize).size();
  // The Data length before the filler bytes, and the END after them.
  if (chunkAt < lengthSize || chunkAt > bytes.size() || bytes.size() - chunkAt <= static_cast<std::size_t>(chunkSize)) {
    return E_FAIL;
  }
  pieces = {bytes.substr(0, chunkAt - lengthSize), bytes.substr(chunkAt - lengthSize, lengthSize),
            bytes.substr(chunkAt + static_cast<std::size_t>(chunkSize))};
  return S_OK;
}

// The package from the text: loaded, Data (and MoreData) added, encoded
// with a placeholder for the chunk and cut around it; placeholders receives
// how many the encoder wrote.
HRESULT EncodePackage(CWbxmlConverter& engine, OleStringView xml, ULONG dwID, bool split, std::int32_t chunkSize,
                      ByteString& package, packages::PackagePieces& pieces, std::size_t& placeholders) {
  const OleString text = packages::JoinText({OLESTR("<Vornal><Execute>"), packages::IdFragment(dwID),
                                             OLESTR("<SupplyData>"), xml, OLESTR("</SupplyData></Execute></Vornal>")});
  const ScopedUnload unload(engine.Document());
  DomDocument* document = engine.PrepareDocument(text, nullptr);
  if (document == nullptr) return E_FAIL;
  HRESULT hr = AddDataElements(*document, split);
  if (FAILED(hr)) return hr;
  CWbxmlConverter::PlaceholderSpot spot;
  spot.path = kSidDataPath;
  hr = engine.EncodeDocument(*document, CWbxmlConverter::StreamRoot::kFirstChild, static_cast<std::size_t>(chunkSize),
                             text.size(), package, &spot);
  if (FAILED(hr)) return hr;
  placeholders = spot.written;
  return CutAroundPlaceholder(package, spot, chunkSize, pieces);
}

}  // namespace

HRESULT CWbxmlConverter::BuildSupplyDataPackage(BSTR bstrXml, ULONG dwID, ULONG dwMaxObjSize, VARIANT* pvarData,
                                                VARIANT* pvarWbxml) {
  // Nothing below touches the caller's data or package until both are sure.
  if (dwMaxObjSize < kSupplyDataAllowance) return E_INVALIDARG;
  VARIANT& data = *Required(pvarData);
  VARIANT& wbxml = *Required(pvarWbxml);
  const PayloadExtent payload = packages::MeasurePayload(data);
  const std::int32_t limit = ChunkLimit(dwMaxObjSize);
  // A package that carries nothing would hand every byte back, call after call.
  if (payload.size > kMaxCount || (limit == 0 && payload.size > 0)) return E_INVALIDARG;
  if (payload.locked) return DISP_E_ARRAYISLOCKED;
  const auto size = static_cast<std::int32_t>(payload.size);
  const bool split = size > limit;
  const std::int32_t chunkSize = split ? limit : size;

  // The same text and ID give the same tree for the same shape, and so the
  // same bytes around the chunk: those of an earlier package are reused.
  const OleStringView xml = ViewOf(bstrXml);
  const packages::SupplyDataMemo::Shape shape = packages::ShapeOf(split, chunkSize);
  const packages::SupplyDataMemo::Around* kept = packages::KeptAround(m_pSupplyDataMemo, xml, dwID, shape);
  ByteString package;  // what the pieces view: the encoded package, or the Data length
  packages::PackagePieces pieces;
  std::size_t placeholders = 0;
  if (kept != nullptr) {
    pieces = packages::PiecesAround(*kept, chunkSize, package);
  } else {
    const HRESULT hr = EncodePackage(*this, xml, dwID, split, chunkSize, package, pieces, placeholders);
    if (FAILED(hr)) return hr;
  }
  ScopedVariant stored;
  const BYTE* sentBytes = nullptr;
  const ByteArrayStore inKeptBlock = [this](std::int32_t count, const ByteWriter& write, VARIANT* variant) {
    return packages::StoreInKeptBlock(m_pSupplyDataBlock, count, write, variant);
  };
  const ByteArrayStore& store = packages::IsWriteByteArray(m_storeByteArray) ? inKeptBlock : m_storeByteArray;
  const HRESULT result = packages::StorePackage(pieces, data, chunkSize, store, *stored.Get(), sentBytes);
  if (FAILED(result)) return result;
  const HRESULT hr = packages::KeepRemainder(m_storeByteArray, data, size, chunkSize, sentBytes);
  if (FAILED(hr)) return hr;
  if (kept == nullptr) packages::KeepAround(m_pSupplyDataMemo, xml, dwID, shape, pieces, placeholders <= 1);
  wbxml = stored.Release();
  return result;
}

}  // namespace kestrune
