// The module: its lock count, which decides unloading, and its object map,
// whose entries hand out one cached class factory each.
#pragma once

#include <cstddef>

#include "component/class_factory.h"
#include "platform/com.h"
#include "platform/sync.h"

namespace kestrune {

struct ClassEntry {
  const CLSID* clsid;
  InstanceCreator createInstance;
  UINT registryResource;  // resource "REGISTRY" with the class's registry script
  platform::AtomicPointer<IUnknown> cachedFactory;
};

class CComModule {
 public:
  CComModule(ClassEntry* entries, std::size_t count) noexcept : m_entries(entries), m_count(count) {}
  // Gives back the cached factories.
  ~CComModule();
  CComModule(const CComModule&) = delete;
  CComModule& operator=(const CComModule&) = delete;

  LONG Lock() noexcept { return m_lockCount.Increment(); }
  LONG Unlock() noexcept { return m_lockCount.Decrement(); }
  // S_OK when nothing holds the module, S_FALSE otherwise.
  HRESULT CanUnloadNow() const noexcept { return m_lockCount.Value() == 0 ? S_OK : S_FALSE; }

  // The cached factory of the class clsid, made on the first request.
  HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);

  const ClassEntry* begin() const noexcept { return m_entries; }
  const ClassEntry* end() const noexcept { return m_entries + m_count; }

 private:
  IUnknown* CachedFactory(ClassEntry& entry);

  ClassEntry* m_entries;
  std::size_t m_count;
  platform::AtomicCount m_lockCount;
  platform::CriticalSection m_factoryCreation;
};

// The module this code is linked into.
CComModule& Module();

}  // namespace kestrune
