#include "bench/heap_in_use.h"

#include <windows.h>

namespace kestrune::bench {

// Every heap of the process: the C runtime's, the process heap (where the
// task allocator, and so BSTRs and SAFEARRAYs, and MSXML take theirs) and
// any other; a walk visits large blocks too.
std::int64_t HeapBytesInUse() {
  HANDLE heaps[64];
  const DWORD count = GetProcessHeaps(sizeof heaps / sizeof heaps[0], heaps);
  std::int64_t total = 0;
  for (DWORD i = 0; i < count && i < sizeof heaps / sizeof heaps[0]; ++i) {
    if (!HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[i], &entry)) {
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) total += entry.cbData;
    }
    HeapUnlock(heaps[i]);
  }
  return total;
}

}  // namespace kestrune::bench
