// An open registry key, closed when the holder goes.
#pragma once

#include <windows.h>

namespace kestrune {

class RegistryKeyHandle {
 public:
  RegistryKeyHandle() = default;
  ~RegistryKeyHandle() {
    if (m_key != nullptr) RegCloseKey(m_key);
  }
  RegistryKeyHandle(const RegistryKeyHandle&) = delete;
  RegistryKeyHandle& operator=(const RegistryKeyHandle&) = delete;
  HKEY Get() const { return m_key; }
  HKEY* Out() { return &m_key; }

 private:
  HKEY m_key = nullptr;
};

}  // namespace kestrune
