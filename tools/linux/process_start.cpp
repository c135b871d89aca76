#include "tools/process_start.h"

#include <malloc.h>

namespace kestrune::cli {
namespace {

// The most glibc lets blocks be taken from the heap instead of being mapped
// apart (32 MiB on 64-bit targets).
constexpr int kHeapBlockLimit = 32 << 20;

}  // namespace

// A command allocates a few blocks of its input's size in turn: kept in the
// heap and not given back between them, a freed block serves the next one
// instead of each mapping and clearing fresh pages.
std::vector<std::string> StartProcess(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
  mallopt(M_TRIM_THRESHOLD, 2 * kHeapBlockLimit);
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace kestrune::cli
