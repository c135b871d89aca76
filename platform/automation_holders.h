// Owners for the platform's automation values, released on every path.
#pragma once

#include <utility>

#include "platform/automation.h"
#include "platform/errors.h"
#include "platform/ole_string.h"

namespace kestrune {

// Owns a BSTR.
class UniqueBstr {
 public:
  UniqueBstr() = default;
  explicit UniqueBstr(BSTR owned) noexcept : m_bstr(owned) {}
  // A copy of text; throws CAtlException(E_OUTOFMEMORY).
  static UniqueBstr Copy(OleStringView text) {
    BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (copy == nullptr) ThrowOutOfMemory();
    return UniqueBstr(copy);
  }
  UniqueBstr(UniqueBstr&& other) noexcept : m_bstr(other.Release()) {}
  UniqueBstr& operator=(UniqueBstr&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  ~UniqueBstr() { Reset(); }

  BSTR Get() const noexcept { return m_bstr; }
  OleStringView View() const noexcept {
    return OleStringView(m_bstr == nullptr ? OLESTR("") : m_bstr, SysStringLen(m_bstr));
  }
  BSTR Release() noexcept { return std::exchange(m_bstr, nullptr); }
  void Reset(BSTR owned = nullptr) noexcept {
    if (m_bstr != nullptr) SysFreeString(m_bstr);
    m_bstr = owned;
  }
  BSTR* Out() noexcept {
    Reset();
    return &m_bstr;
  }

 private:
  BSTR m_bstr = nullptr;
};

// Owns a VARIANT and clears it when done.
class ScopedVariant {
 public:
  ScopedVariant() noexcept { VariantInit(&m_variant); }
  ~ScopedVariant() { VariantClear(&m_variant); }
  ScopedVariant(const ScopedVariant&) = delete;
  ScopedVariant& operator=(const ScopedVariant&) = delete;

  VARIANT* Get() noexcept { return &m_variant; }
  const VARIANT& Ref() const noexcept { return m_variant; }
  // Hands the value over; this holder is left empty.
  VARIANT Release() noexcept {
    VARIANT out = m_variant;
    VariantInit(&m_variant);
    return out;
  }

 private:
  VARIANT m_variant;
};

// Access to a SAFEARRAY's data, given back when the scope ends.
class SafeArrayDataAccess {
 public:
  explicit SafeArrayDataAccess(SAFEARRAY* array) noexcept : m_array(array) {
    if (FAILED(SafeArrayAccessData(m_array, &m_data))) {
      m_array = nullptr;
      m_data = nullptr;
    }
  }
  ~SafeArrayDataAccess() {
    if (m_array != nullptr) SafeArrayUnaccessData(m_array);
  }
  SafeArrayDataAccess(const SafeArrayDataAccess&) = delete;
  SafeArrayDataAccess& operator=(const SafeArrayDataAccess&) = delete;

  bool Ok() const noexcept { return m_array != nullptr; }
  BYTE* Data() const noexcept { return static_cast<BYTE*>(m_data); }

 private:
  SAFEARRAY* m_array;
  void* m_data = nullptr;
};

}  // namespace kestrune
