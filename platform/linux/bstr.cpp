// BSTR: a pointer just past a 32-bit byte-length prefix to UTF-16 code units,
// followed by a NUL code unit that the length does not count.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/automation.h"
#include "platform/linux/bstr_layout.h"

using kestrune::platform::bstr_layout::BlockOf;
using kestrune::platform::bstr_layout::kPrefix;

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
  if (!kestrune::platform::bstr_layout::Fits(ui)) return nullptr;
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
