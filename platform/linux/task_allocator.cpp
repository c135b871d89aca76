// The COM task allocator: CoTaskMemAlloc, CoTaskMemRealloc, CoTaskMemFree.
#include <cstdlib>

#include "platform/automation.h"

void* CoTaskMemAlloc(SIZE_T cb) {
  // As on Windows, a request for 0 bytes gives a valid, distinct block.
  return std::malloc(cb == 0 ? 1 : cb);
}

void* CoTaskMemRealloc(void* pv, SIZE_T cb) {
  if (pv == nullptr) return CoTaskMemAlloc(cb);
  if (cb == 0) {
    std::free(pv);
    return nullptr;
  }
  // On failure the old block stays valid and is still the caller's.
  return std::realloc(pv, cb);
}

void CoTaskMemFree(void* pv) { std::free(pv); }
