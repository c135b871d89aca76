#include "component/module.h"

#include "platform/critical_section_scope.h"

namespace kestrune {

CComModule::~CComModule() {
  for (ClassEntry* entry = m_entries; entry != m_entries + m_count; ++entry) {
    IUnknown* factory = entry->cachedFactory.Load();
    if (factory == nullptr) continue;
    entry->cachedFactory.Store(nullptr);
    factory->Release();
  }
}

HRESULT CComModule::GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  for (ClassEntry* entry = m_entries; entry != m_entries + m_count; ++entry) {
    if (!IsEqualGUID(rclsid, *entry->clsid)) continue;
    IUnknown* factory = CachedFactory(*entry);
    if (factory == nullptr) return E_OUTOFMEMORY;
    return factory->QueryInterface(riid, ppv);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

// Double-checked: exactly one factory is made even when threads ask at once,
// and the lock is held only while it is made.
IUnknown* CComModule::CachedFactory(ClassEntry& entry) {
  IUnknown* factory = entry.cachedFactory.Load();
  if (factory != nullptr) return factory;
  CriticalSectionScope scope(m_factoryCreation);
  factory = entry.cachedFactory.Load();
  if (factory == nullptr) {
    factory = NewCachedClassFactory(entry.createInstance);
    entry.cachedFactory.Store(factory);
  }
  return factory;
}

}  // namespace kestrune
