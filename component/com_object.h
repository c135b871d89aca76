// The wrappers that make a class a creatable object: a plain instance with
// its own count, and the cached instance a class factory lives in.
#pragma once

#include <utility>

#include "component/interface_map.h"
#include "component/module.h"
#include "component/module_lock.h"

namespace kestrune {

// A stand-alone instance; it holds one module lock from construction to
// destruction (the lock base is made first and goes last).
template <class T>
class CComObject final : private ModuleLock, public T {
 public:
  template <class... Args>
  explicit CComObject(Args&&... args) : T(std::forward<Args>(args)...) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) noexcept override {
    return QueryListedInterface(static_cast<T*>(this), riid, ppvObject);
  }
  ULONG STDMETHODCALLTYPE AddRef() noexcept override { return this->InternalAddRef(); }
  ULONG STDMETHODCALLTYPE Release() noexcept override {
    const ULONG count = this->InternalRelease();
    if (count == 0) delete this;
    return count;
  }
};

// An instance the module keeps one reference to: only references beyond that
// one keep the module locked.
template <class T>
class CComObjectCached final : public T {
 public:
  template <class... Args>
  explicit CComObjectCached(Args&&... args) : T(std::forward<Args>(args)...) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) noexcept override {
    return QueryListedInterface(static_cast<T*>(this), riid, ppvObject);
  }
  ULONG STDMETHODCALLTYPE AddRef() noexcept override {
    const ULONG count = this->InternalAddRef();
    if (count == 2) Module().Lock();
    return count;
  }
  ULONG STDMETHODCALLTYPE Release() noexcept override {
    const ULONG count = this->InternalRelease();
    if (count == 0) {
      delete this;
    } else if (count == 1) {
      Module().Unlock();
    }
    return count;
  }
};

}  // namespace kestrune
