// Owns one reference to an interface and releases it when done.
#pragma once

#include <utility>

namespace kestrune {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller already holds.
  explicit ComPtr(T* owned) noexcept : m_pointer(owned) {}
  ComPtr(ComPtr&& other) noexcept : m_pointer(std::exchange(other.m_pointer, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      m_pointer = std::exchange(other.m_pointer, nullptr);
    }
    return *this;
  }
  ~ComPtr() { Reset(); }

  T* Get() const noexcept { return m_pointer; }
  T* operator->() const noexcept { return m_pointer; }
  explicit operator bool() const noexcept { return m_pointer != nullptr; }

  // For an out-parameter that receives a new reference.
  T** Out() noexcept {
    Reset();
    return &m_pointer;
  }
  void** OutVoid() noexcept { return reinterpret_cast<void**>(Out()); }

  void Reset() noexcept {
    if (m_pointer != nullptr) std::exchange(m_pointer, nullptr)->Release();
  }

 private:
  T* m_pointer = nullptr;
};

}  // namespace kestrune
