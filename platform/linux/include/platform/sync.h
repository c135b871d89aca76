// A critical section, an interlocked counter and a published pointer.
#pragma once

#include <atomic>
#include <mutex>

#include "platform/automation.h"

namespace kestrune::platform {

class CriticalSection {
 public:
  CriticalSection() = default;
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
  void Enter() { m_mutex.lock(); }
  void Leave() { m_mutex.unlock(); }

 private:
  std::mutex m_mutex;
};

class AtomicCount {
 public:
  // Each returns the new value.
  LONG Increment() noexcept { return ++m_value; }
  LONG Decrement() noexcept { return --m_value; }
  LONG Value() const noexcept { return m_value.load(); }

 private:
  std::atomic<LONG> m_value{0};
};

// A pointer written once under a lock and read without one.
template <class T>
class AtomicPointer {
 public:
  T* Load() const noexcept { return m_value.load(std::memory_order_acquire); }
  void Store(T* value) noexcept { m_value.store(value, std::memory_order_release); }

 private:
  std::atomic<T*> m_value{nullptr};
};

}  // namespace kestrune::platform
