// BSTR: a pointer just past a 32-bit byte-length prefix to UTF-16 code units,
// followed by a NUL code unit that the length does not count.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/automation.h"
#include "platform/large_block.h"

namespace {

constexpr std::size_t kPrefix = sizeof(std::uint32_t);

// The block that holds bstr's prefix.
unsigned char* BlockOf(BSTR bstr) { return reinterpret_cast<unsigned char*>(bstr) - kPrefix; }

// The byte length, the prefix and the NUL must fit in 32 bits (the limit
// oleaut32 applies too).
bool FitsBstr(UINT ui) { return ui < (UINT32_MAX - sizeof(OLECHAR) - kPrefix) / sizeof(OLECHAR); }

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
  if (!FitsBstr(ui)) return nullptr;
  const std::uint32_t bytes = ui * static_cast<std::uint32_t>(sizeof(OLECHAR));
  auto* block = static_cast<unsigned char*>(CoTaskMemAlloc(kPrefix + bytes + sizeof(OLECHAR)));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &bytes, kPrefix);
  BSTR bstr = reinterpret_cast<BSTR>(block + kPrefix);
  // Without a source the code units are left uninitialised, as on Windows.
  if (strIn != nullptr && bytes != 0) std::memcpy(bstr, strIn, bytes);
  bstr[ui] = 0;
  return bstr;
}

BSTR SysAllocString(const OLECHAR* psz) {
  if (psz == nullptr) return nullptr;
  std::size_t length = 0;
  while (psz[length] != 0) {
    ++length;
    if (length > UINT32_MAX) return nullptr;
  }
  return SysAllocStringLen(psz, static_cast<UINT>(length));
}

UINT SysStringByteLen(BSTR bstr) {
  if (bstr == nullptr) return 0;
  std::uint32_t bytes;
  std::memcpy(&bytes, BlockOf(bstr), kPrefix);
  return bytes;
}

UINT SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / static_cast<UINT>(sizeof(OLECHAR)); }

void SysFreeString(BSTR bstr) {
  if (bstr != nullptr) CoTaskMemFree(BlockOf(bstr));
}

namespace kestrune::platform {

// The task allocator's realloc moves a large block's pages, not its bytes.
bool ResizeBstr(BSTR& text, UINT length) noexcept {
  if (!FitsBstr(length)) return false;
  const std::uint32_t bytes = length * static_cast<std::uint32_t>(sizeof(OLECHAR));
  auto* block = static_cast<unsigned char*>(
      text == nullptr ? CoTaskMemAlloc(kPrefix + bytes + sizeof(OLECHAR))
                      : CoTaskMemRealloc(BlockOf(text), kPrefix + bytes + sizeof(OLECHAR)));
  if (block == nullptr) return false;
  std::memcpy(block, &bytes, kPrefix);
  text = reinterpret_cast<BSTR>(block + kPrefix);
  text[length] = 0;
  return true;
}

}  // namespace kestrune::platform
