// Owns one reference to a COM interface (anything with AddRef and Release).
#pragma once

#include <utility>

namespace kestrune {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller already holds.
  explicit ComPtr(T* owned) noexcept : m_pointer(owned) {}
  ComPtr(const ComPtr& other) noexcept : m_pointer(other.m_pointer) {
    if (m_pointer != nullptr) m_pointer->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : m_pointer(other.Detach()) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(m_pointer, other.m_pointer);
    return *this;
  }
  ~ComPtr() { Reset(); }

  T* Get() const noexcept { return m_pointer; }
  T* operator->() const noexcept { return m_pointer; }
  explicit operator bool() const noexcept { return m_pointer != nullptr; }
  T* Detach() noexcept { return std::exchange(m_pointer, nullptr); }

  // For an out-parameter that receives a new reference; a held one is released first.
  T** Out() noexcept {
    Reset();
    return &m_pointer;
  }
  void** OutVoid() noexcept { return reinterpret_cast<void**>(Out()); }

  void Reset() noexcept {
    if (m_pointer != nullptr) Detach()->Release();
  }

 private:
  T* m_pointer = nullptr;
};

}  // namespace kestrune
