// Owns one reference to a COM interface.
#pragma once

#include <utility>

namespace kestrune::cli {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    std::swap(m_p, other.m_p);
    return *this;
  }
  ~ComPtr() { Reset(); }

  T* operator->() const noexcept { return m_p; }
  // The place for an out-parameter; a held reference is released first.
  void** Out() noexcept {
    Reset();
    return reinterpret_cast<void**>(&m_p);
  }
  void Reset() noexcept {
    if (m_p != nullptr) std::exchange(m_p, nullptr)->Release();
  }

 private:
  T* m_p = nullptr;
};

}  // namespace kestrune::cli
