// Huge pages for the stand-ins' large blocks; apart from large_block.cpp,
// since the stand-ins are linked after the platform library.
#include <sys/mman.h>

#include <cstdint>

#include "platform/large_block.h"

namespace kestrune::platform {
namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

}  // namespace

void PreferHugePages(void* block, std::size_t size) noexcept {
  if (block == nullptr || size < kLargeBlock) return;
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + size) & ~(kHugePage - 1);
  // Advice only: a kernel without transparent huge pages refuses it, and the
  // block works the same.
  if (last > first) static_cast<void>(madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE));
}

}  // namespace kestrune::platform
