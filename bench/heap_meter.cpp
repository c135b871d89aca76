// glibc lets a program replace malloc and its relatives; these count the
// usable size of each block and pass the work to glibc's own functions.
#include "bench/heap_meter.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<bool> g_counting{false};
std::atomic<std::int64_t> g_held{0};
std::atomic<std::int64_t> g_peak{0};

void Count(std::int64_t change) {
  const std::int64_t held = g_held.fetch_add(change, std::memory_order_relaxed) + change;
  std::int64_t peak = g_peak.load(std::memory_order_relaxed);
  while (held > peak && !g_peak.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
  }
}

std::int64_t UsableSize(void* block) {
  return block == nullptr ? 0 : static_cast<std::int64_t>(malloc_usable_size(block));
}

void* Taken(void* block) {
  if (block != nullptr && g_counting.load(std::memory_order_relaxed)) Count(UsableSize(block));
  return block;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) { return Taken(__libc_malloc(size)); }

void* calloc(std::size_t count, std::size_t size) { return Taken(__libc_calloc(count, size)); }

void* realloc(void* block, std::size_t size) {
  if (!g_counting.load(std::memory_order_relaxed)) return __libc_realloc(block, size);
  const std::int64_t before = UsableSize(block);
  void* const moved = __libc_realloc(block, size);
  // realloc(block, 0) frees the block; a failure keeps it.
  if (moved != nullptr || size == 0) Count(UsableSize(moved) - before);
  return moved;
}

void free(void* block) {
  if (block != nullptr && g_counting.load(std::memory_order_relaxed)) Count(-UsableSize(block));
  __libc_free(block);
}

void* memalign(std::size_t alignment, std::size_t size) { return Taken(__libc_memalign(alignment, size)); }

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* const block = memalign(alignment, size);
  if (block == nullptr) return ENOMEM;
  *out = block;
  return 0;
}

}  // extern "C"

namespace kestrune::bench {

HeapMeter::HeapMeter() {
  g_held.store(0, std::memory_order_relaxed);
  g_peak.store(0, std::memory_order_relaxed);
  g_counting.store(true, std::memory_order_relaxed);
}

HeapMeter::~HeapMeter() { g_counting.store(false, std::memory_order_relaxed); }

std::size_t HeapMeter::Peak() const {
  return static_cast<std::size_t>(g_peak.load(std::memory_order_relaxed));
}

}  // namespace kestrune::bench
