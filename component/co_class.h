// A creatable class: its class identifier and its instance creator, which
// makes a plain instance, or an aggregated one under an outer unknown.
#pragma once

#include <new>

#include "component/aggregation.h"
#include "component/com_object.h"
#include "platform/com.h"

namespace kestrune {

// The new instance answers iid or is destroyed at once.
template <class Instance>
HRESULT QueryNewInstance(Instance* instance, REFIID iid, void** ppv) {
  if (instance == nullptr) return E_OUTOFMEMORY;
  const HRESULT hr = instance->QueryInterface(iid, ppv);
  if (hr != S_OK) {
    delete instance;
    *ppv = nullptr;
  }
  return hr;
}

template <class T, const CLSID* Clsid>
class CComCoClass {
 public:
  static const CLSID& GetObjectCLSID() { return *Clsid; }

  // For an aggregated instance iid is asked of the inner unknown.
  static HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (outer == nullptr) return QueryNewInstance(new (std::nothrow) CComObject<T>(), iid, ppv);
    return QueryNewInstance(new (std::nothrow) CComAggObject<T>(outer), iid, ppv);
  }
};

}  // namespace kestrune
