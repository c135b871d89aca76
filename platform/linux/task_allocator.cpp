// The COM task allocator: CoTaskMemAlloc, CoTaskMemRealloc, CoTaskMemFree.
#include <cstdlib>

#include "platform/automation.h"
#include "platform/large_block.h"

namespace {

// A large block starts on a huge page, so that all of it can be backed by them.
constexpr std::size_t kLargeAlignment = std::size_t{2} << 20;

}  // namespace

void* CoTaskMemAlloc(SIZE_T cb) {
  if (cb < kestrune::platform::kLargeBlock) {
    // As on Windows, a request for 0 bytes gives a valid, distinct block.
    return std::malloc(cb == 0 ? 1 : cb);
  }
  void* block = nullptr;
  if (posix_memalign(&block, kLargeAlignment, cb) != 0) return nullptr;
  kestrune::platform::PreferHugePages(block, cb);
  return block;
}

void* CoTaskMemRealloc(void* pv, SIZE_T cb) {
  if (pv == nullptr) return CoTaskMemAlloc(cb);
  if (cb == 0) {
    std::free(pv);
    return nullptr;
  }
  // On failure the old block stays valid and is still the caller's.
  void* block = std::realloc(pv, cb);
  kestrune::platform::PreferHugePages(block, cb);
  return block;
}

void CoTaskMemFree(void* pv) { std::free(pv); }
