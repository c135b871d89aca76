// An instance created under an outer object: the inner unknown with its own
// count, and the contained object whose IUnknown calls go to the outer one.
#pragma once

#include <utility>

#include "component/interface_map.h"
#include "component/module_lock.h"
#include "platform/errors.h"

namespace kestrune {

template <class T>
class CComContainedObject final : public T {
 public:
  template <class... Args>
  explicit CComContainedObject(IUnknown* outer, Args&&... args)
      : T(std::forward<Args>(args)...), m_pOuterUnknown(outer) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) noexcept override {
    return CatchingEveryException([&] { return m_pOuterUnknown->QueryInterface(riid, ppvObject); });
  }
  ULONG STDMETHODCALLTYPE AddRef() noexcept override { return m_pOuterUnknown->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() noexcept override { return m_pOuterUnknown->Release(); }

 private:
  IUnknown* m_pOuterUnknown;  // not counted: the outer object owns this one
};

// The inner unknown that the outer object holds: it answers IUnknown with
// itself and the contained object's interfaces with the contained object.
template <class T>
class CComAggObject final : private ModuleLock, public IUnknown {
 public:
  template <class... Args>
  explicit CComAggObject(IUnknown* outer, Args&&... args) : m_contained(outer, std::forward<Args>(args)...) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) noexcept override {
    if (ppvObject == nullptr) return E_POINTER;
    if (!IsEqualGUID(riid, IID_IUnknown)) return QueryListedInterface(static_cast<T*>(&m_contained), riid, ppvObject);
    *ppvObject = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() noexcept override { return static_cast<ULONG>(m_dwRef.Increment()); }
  ULONG STDMETHODCALLTYPE Release() noexcept override {
    const ULONG count = static_cast<ULONG>(m_dwRef.Decrement());
    if (count == 0) delete this;
    return count;
  }

 private:
  typename T::ThreadModel::Counter m_dwRef;
  CComContainedObject<T> m_contained;
};

}  // namespace kestrune
