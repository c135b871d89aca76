// A small pseudo-random generator whose sequence is the same on every target
// and standard library: SplitMix64, with draws reduced by plain modulo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>

namespace kestrune::differential {

class PortableRandom {
 public:
  explicit PortableRandom(std::uint64_t start) : m_state(start) {}

  std::uint64_t Next() {
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // 0 .. bound - 1; bound > 0.
  std::uint32_t Below(std::uint32_t bound) { return static_cast<std::uint32_t>(Next() % bound); }
  // low .. high, both included.
  std::uint32_t Between(std::uint32_t low, std::uint32_t high) { return low + Below(high - low + 1); }
  // True in percent cases out of 100.
  bool Chance(std::uint32_t percent) { return Below(100) < percent; }
  std::uint8_t Byte() { return static_cast<std::uint8_t>(Next() >> 56); }

  template <class T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(static_cast<std::uint32_t>(N))];
  }
  template <class T>
  T Pick(std::initializer_list<T> items) {
    return *std::next(items.begin(), static_cast<std::ptrdiff_t>(Below(static_cast<std::uint32_t>(items.size()))));
  }

 private:
  std::uint64_t m_state;
};

}  // namespace kestrune::differential
