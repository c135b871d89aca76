// Owns one reference to a COM interface.
#pragma once

#include <utility>

namespace kestrune::platform {

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller already holds.
  explicit ComPtr(T* owned) noexcept : m_p(owned) {}
  ComPtr(const ComPtr& other) noexcept : m_p(other.m_p) {
    if (m_p != nullptr) m_p->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : m_p(other.Detach()) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(m_p, other.m_p);
    return *this;
  }
  ~ComPtr() {
    if (m_p != nullptr) m_p->Release();
  }

  T* Get() const noexcept { return m_p; }
  T* operator->() const noexcept { return m_p; }
  explicit operator bool() const noexcept { return m_p != nullptr; }
  T* Detach() noexcept { return std::exchange(m_p, nullptr); }
  // The place for an out-parameter; any held reference is released first.
  T** Out() noexcept {
    *this = ComPtr();
    return &m_p;
  }

 private:
  T* m_p = nullptr;
};

}  // namespace kestrune::platform
