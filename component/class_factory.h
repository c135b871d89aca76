// The class factory of one class: an interlocked count and the instance
// creator it was made for.
#pragma once

#include "component/interface_map.h"
#include "component/object_root.h"
#include "platform/com.h"

namespace kestrune {

using InstanceCreator = HRESULT(STDMETHODCALLTYPE*)(IUnknown* outer, REFIID iid, void** ppv);

class CComClassFactory : public CComObjectRootEx<CComMultiThreadModel>, public IClassFactory {
 public:
  using Interfaces = InterfaceMap<InterfaceEntry<IClassFactory>>;

  explicit CComClassFactory(InstanceCreator creator) noexcept : m_creator(creator) {}

  // The creator's result, or E_CAUGHT_EXCEPTION when it throws.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) noexcept override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) noexcept override;

 private:
  InstanceCreator m_creator;
};

// A cached factory for creator holding the cache's reference, or null when
// memory ran out.
IUnknown* NewCachedClassFactory(InstanceCreator creator);

}  // namespace kestrune
