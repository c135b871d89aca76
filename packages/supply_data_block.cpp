#include "packages/supply_data_block.h"

#include <new>
#include <utility>

namespace kestrune::packages {
namespace {

platform::ArrayData TakeOrAllocate(CWbxmlConverter::SupplyDataBlockPtr& kept, std::uint32_t size) {
  if (kept != nullptr && kept->data != nullptr && kept->size == size) return std::move(kept->data);
  if (kept != nullptr) kept->data.reset();
  return platform::AllocateArrayData(size);
}

void KeepBlock(CWbxmlConverter::SupplyDataBlockPtr& kept, std::uint32_t size) noexcept {
  if (size > kMaxKeptBlockBytes) return;
  try {
    if (kept == nullptr) kept = CWbxmlConverter::MakePrivateState<CWbxmlConverter::SupplyDataBlock>();
    kept->data = platform::AllocateArrayData(size);
    kept->size = size;
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

HRESULT StoreInKeptBlock(CWbxmlConverter::SupplyDataBlockPtr& kept, std::int32_t count, const ByteWriter& write,
                         VARIANT* variant) {
  if (count <= 0 || variant == nullptr) return WriteByteArray(count, write, variant);
  variant->vt = VT_ARRAY | VT_UI1;
  variant->parray = nullptr;
  const auto size = static_cast<std::uint32_t>(count);
  platform::ArrayData data = TakeOrAllocate(kept, size);
  if (data == nullptr) return E_FAIL;
  write(data.get());
  variant->parray = platform::AdoptByteArrayData(data, size);
  if (variant->parray == nullptr) return E_FAIL;
  // Made while this package's block and the caller's are still in use.
  KeepBlock(kept, size);
  return S_FALSE;
}

bool IsWriteByteArray(const ByteArrayStore& store) {
  const auto* function = store.target<decltype(&WriteByteArray)>();
  return function != nullptr && *function == &WriteByteArray;
}

}  // namespace kestrune::packages
