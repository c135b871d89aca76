// A shared library loaded by path and its exported symbols.
#pragma once

#include <dlfcn.h>

namespace kestrune::platform {

class SharedLibrary {
 public:
  // path: UTF-8; a bare name is looked up the platform's way.
  explicit SharedLibrary(const char* path) : m_handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
  ~SharedLibrary() {
    if (m_handle != nullptr) dlclose(m_handle);
  }
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool Loaded() const { return m_handle != nullptr; }
  // The exported function name as Function, or null.
  template <class Function>
  Function Symbol(const char* name) const {
    return m_handle == nullptr ? nullptr : reinterpret_cast<Function>(dlsym(m_handle, name));
  }

 private:
  void* m_handle;
};

}  // namespace kestrune::platform
