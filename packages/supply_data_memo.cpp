#include "packages/supply_data_memo.h"

#include <algorithm>
#include <limits>
#include <new>

#include "engine/wbxml_framing.h"
#include "platform/automation_holders.h"

namespace kestrune::packages {
namespace {

std::size_t HeldBytes(const SupplyDataMemo& memo) {
  std::size_t bytes = memo.xml.size() * sizeof(OLECHAR);
  for (const SupplyDataMemo::Around& around : memo.shapes) bytes += around.before.size() + around.after.size();
  return bytes;
}

bool Holds(const SupplyDataMemo& memo, OleStringView xml, ULONG id) { return memo.id == id && memo.xml == xml; }

}  // namespace

SupplyDataMemo::Shape ShapeOf(bool split, std::int32_t chunkSize) {
  if (split) return SupplyDataMemo::kSplitChunk;
  return chunkSize > 0 ? SupplyDataMemo::kWholeChunk : SupplyDataMemo::kNoChunk;
}

const SupplyDataMemo::Around* KeptAround(const CWbxmlConverter::SupplyDataMemoPtr& memo, OleStringView xml, ULONG id,
                                         SupplyDataMemo::Shape shape) {
  if (memo == nullptr || !Holds(*memo, xml, id)) return nullptr;
  const SupplyDataMemo::Around& around = memo->shapes[shape];
  return around.kept ? &around : nullptr;
}

PackagePieces PiecesAround(const SupplyDataMemo::Around& around, std::int32_t chunkSize, ByteString& length) {
  length = chunkSize > 0 ? wbxml::AppendMbUInt32(chunkSize) : ByteString();
  return {around.before, length, around.after};
}

void KeepAround(CWbxmlConverter::SupplyDataMemoPtr& memo, OleStringView xml, ULONG id, SupplyDataMemo::Shape shape,
                const PackagePieces& pieces, bool aroundOnly) noexcept {
  const bool same = memo != nullptr && Holds(*memo, xml, id);
  try {
    bool keep = aroundOnly;
    if (keep) {
      const std::size_t held = same ? HeldBytes(*memo) : xml.size() * sizeof(OLECHAR);
      keep = held + pieces.before.size() + pieces.after.size() <= kMaxMemoBytes;
    }
    if (!keep) {
      if (!same) memo.reset();
      return;
    }
    if (!same) {
      memo = CWbxmlConverter::MakePrivateState<SupplyDataMemo>();
      memo->xml.assign(xml);
      memo->id = id;
    }
    SupplyDataMemo::Around& around = memo->shapes[shape];
    around.before.assign(pieces.before);
    around.after.assign(pieces.after);
    around.kept = true;
  } catch (const std::bad_alloc&) {
    memo.reset();
  }
}

HRESULT StorePackage(const PackagePieces& pieces, const VARIANT& payload, std::int32_t chunkSize,
                     const ByteArrayStore& store, VARIANT& stored, const BYTE*& chunkBytes) {
  const std::uint64_t size = std::uint64_t{pieces.before.size()} + pieces.length.size() +
                             static_cast<std::uint64_t>(chunkSize) + pieces.after.size();
  if (size > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return E_FAIL;
  SafeArrayDataAccess access(ArrayHeldBy(payload));
  if (chunkSize > 0 && (!access.Ok() || access.Data() == nullptr)) return E_FAIL;
  const auto write = [&](BYTE* data) {
    BYTE* at = std::copy(pieces.before.begin(), pieces.before.end(), data);
    at = std::copy(pieces.length.begin(), pieces.length.end(), at);
    chunkBytes = at;
    if (chunkSize > 0) at = std::copy_n(access.Data(), chunkSize, at);
    std::copy(pieces.after.begin(), pieces.after.end(), at);
  };
  return store(static_cast<std::int32_t>(size), write, &stored);
}

}  // namespace kestrune::packages
