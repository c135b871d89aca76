// A critical section, an interlocked counter and a published pointer.
#pragma once

#include <windows.h>

namespace kestrune::platform {

class CriticalSection {
 public:
  CriticalSection() { InitializeCriticalSection(&m_section); }
  ~CriticalSection() { DeleteCriticalSection(&m_section); }
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
  void Enter() { EnterCriticalSection(&m_section); }
  void Leave() { LeaveCriticalSection(&m_section); }

 private:
  CRITICAL_SECTION m_section;
};

class AtomicCount {
 public:
  // Each returns the new value.
  LONG Increment() noexcept { return InterlockedIncrement(&m_value); }
  LONG Decrement() noexcept { return InterlockedDecrement(&m_value); }
  LONG Value() const noexcept { return InterlockedCompareExchange(const_cast<LONG volatile*>(&m_value), 0, 0); }

 private:
  LONG volatile m_value = 0;
};

// A pointer written once under a lock and read without one.
template <class T>
class AtomicPointer {
 public:
  T* Load() const noexcept {
    return static_cast<T*>(InterlockedCompareExchangePointer(const_cast<void* volatile*>(&m_value), nullptr, nullptr));
  }
  void Store(T* value) noexcept { InterlockedExchangePointer(&m_value, value); }

 private:
  void* volatile m_value = nullptr;
};

}  // namespace kestrune::platform
