#include "bench/heap_in_use.h"

#include <malloc.h>

namespace kestrune::bench {

// glibc's arenas and the blocks it maps on its own.
std::int64_t HeapBytesInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

}  // namespace kestrune::bench
