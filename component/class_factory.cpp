#include "component/class_factory.h"

#include <new>

#include "component/com_object.h"
#include "component/module.h"
#include "platform/errors.h"

namespace kestrune {

HRESULT CComClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) noexcept {
  if (ppvObject == nullptr) return E_POINTER;
  *ppvObject = nullptr;
  if (pUnkOuter != nullptr && !IsEqualGUID(riid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  return CatchingEveryException([&] { return m_creator(pUnkOuter, riid, ppvObject); });
}

HRESULT CComClassFactory::LockServer(BOOL fLock) noexcept {
  if (fLock) {
    Module().Lock();
  } else {
    Module().Unlock();
  }
  return S_OK;
}

IUnknown* NewCachedClassFactory(InstanceCreator creator) {
  auto* factory = new (std::nothrow) CComObjectCached<CComClassFactory>(creator);
  if (factory != nullptr) factory->AddRef();
  return factory;
}

}  // namespace kestrune
