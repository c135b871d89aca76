// The most heap a piece of work holds at once. The benchmark program puts a
// counting layer over glibc's allocator (malloc, calloc, realloc and the
// aligned forms, which operator new and libxml2 both use); it counts only
// while a HeapMeter lives.
#pragma once

#include <cstddef>

namespace kestrune::bench {

class HeapMeter {
 public:
  // Counts from zero: blocks already held count only when freed (as less).
  HeapMeter();
  ~HeapMeter();
  HeapMeter(const HeapMeter&) = delete;
  HeapMeter& operator=(const HeapMeter&) = delete;

  // The most bytes (usable sizes) held at once since the meter started,
  // beyond what was held when it started.
  std::size_t Peak() const;
};

}  // namespace kestrune::bench
