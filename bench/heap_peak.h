// The most heap a stretch of code holds at once. The benchmark program
// replaces the C library's allocation functions with ones that count the
// bytes in use (glibc's usable sizes) while a HeapPeak is alive, so every
// allocation counts: operator new, libxml2, the automation stand-ins.
#pragma once

#include <cstddef>

namespace kestrune::bench {

class HeapPeak {
 public:
  // Counts from zero; one at a time.
  HeapPeak();
  ~HeapPeak();
  HeapPeak(const HeapPeak&) = delete;
  HeapPeak& operator=(const HeapPeak&) = delete;

  // The most bytes in use at once since construction, beyond those in use
  // before it; memory freed that was allocated before counts as released.
  std::size_t Bytes() const;
};

}  // namespace kestrune::bench
