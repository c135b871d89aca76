#include "bench/heap_peak.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<bool> g_counting{false};
std::atomic<std::int64_t> g_inUse{0};
std::atomic<std::int64_t> g_peak{0};

void Allocated(void* block) {
  if (block == nullptr || !g_counting.load(std::memory_order_relaxed)) return;
  const auto size = static_cast<std::int64_t>(malloc_usable_size(block));
  const std::int64_t now = g_inUse.fetch_add(size, std::memory_order_relaxed) + size;
  std::int64_t peak = g_peak.load(std::memory_order_relaxed);
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

// Before the block goes back: its size is read from it.
void Releasing(void* block) {
  if (block == nullptr || !g_counting.load(std::memory_order_relaxed)) return;
  g_inUse.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(block)), std::memory_order_relaxed);
}

void* Counted(void* block) {
  Allocated(block);
  return block;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) { return Counted(__libc_malloc(size)); }
void* calloc(std::size_t count, std::size_t size) { return Counted(__libc_calloc(count, size)); }
void* memalign(std::size_t alignment, std::size_t size) { return Counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(std::size_t alignment, std::size_t size) { return Counted(__libc_memalign(alignment, size)); }
void* valloc(std::size_t size) { return Counted(__libc_valloc(size)); }
void* pvalloc(std::size_t size) { return Counted(__libc_pvalloc(size)); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* block = Counted(__libc_memalign(alignment, size));
  if (block == nullptr) return ENOMEM;
  *out = block;
  return 0;
}

void* realloc(void* block, std::size_t size) {
  if (block == nullptr) return malloc(size);
  if (size == 0) {
    free(block);
    return nullptr;
  }
  // Counted as released and taken again; a failed realloc keeps the block.
  Releasing(block);
  void* moved = __libc_realloc(block, size);
  Allocated(moved != nullptr ? moved : block);
  return moved;
}

void free(void* block) {
  Releasing(block);
  __libc_free(block);
}

}  // extern "C"

namespace kestrune::bench {

HeapPeak::HeapPeak() {
  g_inUse.store(0);
  g_peak.store(0);
  g_counting.store(true);
}

HeapPeak::~HeapPeak() { g_counting.store(false); }

void HeapPeak::RestartPeak() {
  m_base = g_inUse.load();
  g_peak.store(m_base);
}

std::size_t HeapPeak::Bytes() const { return static_cast<std::size_t>(g_peak.load() - m_base); }

std::int64_t HeapPeak::Held() const { return g_inUse.load(); }

}  // namespace kestrune::bench
