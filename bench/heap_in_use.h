// The bytes a process's heaps hold in use, read from the platform's own
// bookkeeping, so that a program without an allocation counter of its own
// (path_timing, and so the Windows build under Wine) can tell what an object
// keeps between calls.
#pragma once

#include <cstdint>

namespace kestrune::bench {

// The bytes of every block in use on the process's heaps now.
std::int64_t HeapBytesInUse();

}  // namespace kestrune::bench
