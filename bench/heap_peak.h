// The most heap a stretch of code holds at once, and what it still holds
// at the end. The benchmark program
// replaces the C library's allocation functions with ones that count the
// bytes in use (glibc's usable sizes) while a HeapPeak is alive, so every
// allocation counts: operator new, libxml2, the automation stand-ins.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrune::bench {

class HeapPeak {
 public:
  // Counts from zero; one at a time.
  HeapPeak();
  ~HeapPeak();
  HeapPeak(const HeapPeak&) = delete;
  HeapPeak& operator=(const HeapPeak&) = delete;

  // Counts the peak from here on: Bytes() is then the most in use at once
  // since, beyond what was in use here.
  void RestartPeak();
  // The most bytes in use at once since construction (or RestartPeak),
  // beyond those in use then; memory freed that was allocated before counts
  // as released.
  std::size_t Bytes() const;
  // The bytes in use now beyond those in use at construction: what the code
  // run since then still holds (negative when it freed more than it kept).
  std::int64_t Held() const;

 private:
  std::int64_t m_base = 0;
};

}  // namespace kestrune::bench
