#include "platform/large_block.h"

#include <cstdint>
#include <cstring>

#include "platform/linux/bstr_layout.h"

namespace kestrune::platform {
namespace {

// A block below kLargeBlock keeps room to spare up to this share of its text
// (one eighth) rather than being copied.
constexpr UINT kMostSpareShare = 8;

// The length goes in the prefix; the block keeps its size.
void SetLength(BSTR text, UINT length) noexcept {
  const std::uint32_t bytes = length * static_cast<std::uint32_t>(sizeof(OLECHAR));
  std::memcpy(bstr_layout::BlockOf(text), &bytes, bstr_layout::kPrefix);
  text[length] = 0;
}

}  // namespace

// The task allocator's realloc grows a block in place where it can, and
// moves a mapped block's pages, not its bytes.
bool ResizeBstr(BSTR& text, UINT length) noexcept {
  if (!bstr_layout::Fits(length)) return false;
  const std::size_t size = bstr_layout::BlockSize(length);
  auto* block = static_cast<unsigned char*>(text == nullptr ? CoTaskMemAlloc(size)
                                                            : CoTaskMemRealloc(bstr_layout::BlockOf(text), size));
  if (block == nullptr) return false;
  text = reinterpret_cast<BSTR>(block + bstr_layout::kPrefix);
  SetLength(text, length);
  return true;
}

bool FitBstr(BSTR& text, UINT length) noexcept {
  if (text == nullptr || SysStringByteLen(text) >= kLargeBlock) return ResizeBstr(text, length);
  if (SysStringLen(text) - length <= length / kMostSpareShare) {
    SetLength(text, length);
    return true;
  }
  BSTR fitted = SysAllocStringLen(text, length);
  if (fitted == nullptr) return false;
  SysFreeString(text);
  text = fitted;
  return true;
}

}  // namespace kestrune::platform
