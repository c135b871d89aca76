// The benchmarked paths, kept apart from any timing library: kestrune_bench
// (Google Benchmark) and path_timing (a plain loop, which the Windows build
// runs under Wine) time the same work on the same inputs.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestrune::bench {

// One path, prepared: the input is built and the engine made before timing.
class PathRun {
 public:
  virtual ~PathRun() = default;
  // Untimed work before each timed call; only paths with resets get it.
  virtual void Reset() {}
  // Runs the path once; false when a call failed.
  virtual bool Once() = 0;
  // The bytes of work in one call, from which throughputs derive; 0 for none.
  virtual double Bytes() const = 0;
  // Further figures for the report, such as calls per run.
  virtual std::map<std::string, double> Counters() const { return {}; }
  // The bytes of input a caller holds for one call, which its peak heap
  // includes; 0 for a path whose peak is not measured.
  virtual double InputHeld() const { return 0; }
  // Whether what the run holds after a call, from its making on, is what
  // its object keeps between calls (inputs built once and shared aside).
  virtual bool HeldCounts() const { return true; }
};

// The counter a path gives with the bytes of the text it reads (a reply's,
// in UTF-16), which a peak can be read against.
inline constexpr char kTextBytesCounter[] = "text_bytes";

struct BenchPath {
  std::string name;  // e.g. "Decode/100000"
  // Builds the input; throws std::runtime_error when it cannot.
  std::function<std::unique_ptr<PathRun>()> prepare;
  bool resets = false;     // whether Reset() does any work
  bool reference = false;  // a baseline of the platform (a copy, a bare load), not a path of ours
};

// Adds a path; returns true so that it can initialise a static.
bool AddPath(BenchPath path);
// Every path added, in the order the translation units added them.
const std::vector<BenchPath>& Paths();

// Adds "name/size", a Run made from size.
template <typename Run>
bool AddSizedPath(const char* name, std::size_t size, bool reference = false) {
  return AddPath({std::string(name) + "/" + std::to_string(size), [size] { return std::make_unique<Run>(size); }, false,
                  reference});
}

// Keeps the compiler from dropping a result or a store to memory.
template <typename T>
inline void KeepValue(const T& value) {
  asm volatile("" : : "r,m"(value) : "memory");
}
inline void KeepMemory() { asm volatile("" : : : "memory"); }

}  // namespace kestrune::bench
