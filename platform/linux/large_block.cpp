#include "platform/large_block.h"

#include <cstdint>
#include <cstring>

#include "platform/linux/bstr_layout.h"

namespace kestrune::platform {
// The task allocator's realloc moves a large block's pages, not its bytes.
bool ResizeBstr(BSTR& text, UINT length) noexcept {
  if (!bstr_layout::Fits(length)) return false;
  const std::size_t size = bstr_layout::BlockSize(length);
  auto* block = static_cast<unsigned char*>(text == nullptr ? CoTaskMemAlloc(size)
                                                            : CoTaskMemRealloc(bstr_layout::BlockOf(text), size));
  if (block == nullptr) return false;
  const std::uint32_t bytes = length * static_cast<std::uint32_t>(sizeof(OLECHAR));
  std::memcpy(block, &bytes, bstr_layout::kPrefix);
  text = reinterpret_cast<BSTR>(block + bstr_layout::kPrefix);
  text[length] = 0;
  return true;
}

bool FitBstr(BSTR& text, UINT length) noexcept {
  if (text == nullptr || SysStringByteLen(text) >= kLargeBlock) return ResizeBstr(text, length);
  BSTR fitted = SysAllocStringLen(text, length);
  if (fitted == nullptr) return false;
  SysFreeString(text);
  text = fitted;
  return true;
}

}  // namespace kestrune::platform
