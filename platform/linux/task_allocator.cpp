// The COM task allocator: CoTaskMemAlloc, CoTaskMemRealloc, CoTaskMemFree.
#include <cstdlib>

#include "platform/automation.h"
#include "platform/large_block.h"

namespace {

// glibc maps every block from this size afresh (its greatest threshold for
// mapping), so that all its pages are first touches: such a block starts on
// a huge page, so that all of it can be backed by them. Smaller blocks come
// mostly warm from its heap, where an aligned start would only cost up to
// kLargeAlignment of room to spare.
constexpr std::size_t kMappedBlock = std::size_t{32} << 20;
constexpr std::size_t kLargeAlignment = std::size_t{2} << 20;

}  // namespace

void* CoTaskMemAlloc(SIZE_T cb) {
  void* block = nullptr;
  if (cb < kMappedBlock) {
    // As on Windows, a request for 0 bytes gives a valid, distinct block.
    block = std::malloc(cb == 0 ? 1 : cb);
  } else {
    if (posix_memalign(&block, kLargeAlignment, cb) != 0) return nullptr;
    // An aligned block is mapped with up to kLargeAlignment to spare at its
    // end; shrinking it in place gives that back.
    if (void* trimmed = std::realloc(block, cb)) block = trimmed;
  }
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
