// A shared library loaded by path and its exported symbols.
#pragma once

#include <windows.h>

#include <string>

namespace kestrune::platform {

class SharedLibrary {
 public:
  // path: UTF-8; a bare name is looked up the platform's way.
  explicit SharedLibrary(const char* path) : m_module(LoadLibraryW(Widen(path).c_str())) {}
  ~SharedLibrary() {
    if (m_module != nullptr) FreeLibrary(m_module);
  }
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool Loaded() const { return m_module != nullptr; }
  // The exported function name as Function, or null.
  template <class Function>
  Function Symbol(const char* name) const {
    return m_module == nullptr ? nullptr
                               : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(m_module, name)));
  }

 private:
  static std::wstring Widen(const char* utf8) {
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (units <= 0) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), units);
    wide.resize(static_cast<std::size_t>(units - 1));
    return wide;
  }

  HMODULE m_module;
};

}  // namespace kestrune::platform
