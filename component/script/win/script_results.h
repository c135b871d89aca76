// What the script class's methods return: a status reply's reading, the
// packages of a payload as a collection with its enumerator, and one
// SupplyData step. Each holds its values from creation on and only hands
// out copies, so threads may share it.
#pragma once

#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "component/co_class.h"
#include "component/interface_map.h"
#include "component/object_root.h"
#include "component/script/script_calls.h"
#include "component/script/win/script_dispatch.h"

namespace kestrune {

class CScriptStatus : public CComObjectRootEx<CComMultiThreadModel>, public ScriptDispatch<IKestruneStatus> {
 public:
  using Interfaces =
      InterfaceMap<InterfaceEntry<IKestruneStatus>, InterfaceEntry<IDispatch>, InterfaceEntry<ISupportErrorInfo>>;
  explicit CScriptStatus(StatusReading& reading) noexcept;

  HRESULT STDMETHODCALLTYPE get_TaskId(VARIANT* TaskId) override;
  HRESULT STDMETHODCALLTYPE get_Progress(VARIANT* Progress) override;
  HRESULT STDMETHODCALLTYPE get_Xml(BSTR* Xml) override;
  HRESULT STDMETHODCALLTYPE get_Data(VARIANT* Data) override;

 private:
  ULONG m_taskId;
  std::optional<ULONG> m_progress;
  UniqueBstr m_xml;
  ScopedVariant m_data;
};

using PackageBytes = std::shared_ptr<const std::vector<ByteString>>;

class CScriptPackages : public CComObjectRootEx<CComMultiThreadModel>, public ScriptDispatch<IKestrunePackages> {
 public:
  using Interfaces =
      InterfaceMap<InterfaceEntry<IKestrunePackages>, InterfaceEntry<IDispatch>, InterfaceEntry<ISupportErrorInfo>>;
  explicit CScriptPackages(PackageBytes packages) noexcept : m_packages(std::move(packages)) {}

  HRESULT STDMETHODCALLTYPE get_Count(LONG* Count) override;
  HRESULT STDMETHODCALLTYPE Item(VARIANT Index, VARIANT* Package) override;
  HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** Enumerator) override;

 private:
  PackageBytes m_packages;
};

// For Each over the packages: each a byte array, in order.
class CPackageEnumerator : public CComObjectRootEx<CComMultiThreadModel>, public IEnumVARIANT {
 public:
  using Interfaces = InterfaceMap<InterfaceEntry<IEnumVARIANT>>;
  CPackageEnumerator(PackageBytes packages, std::size_t next) noexcept
      : m_packages(std::move(packages)), m_next(next) {}

  HRESULT STDMETHODCALLTYPE Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override;
  HRESULT STDMETHODCALLTYPE Skip(ULONG celt) override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** ppEnum) override;

 private:
  PackageBytes m_packages;
  platform::CriticalSection m_position;
  std::size_t m_next;
};

class CSupplyStep : public CComObjectRootEx<CComMultiThreadModel>, public ScriptDispatch<IKestruneSupplyStep> {
 public:
  using Interfaces =
      InterfaceMap<InterfaceEntry<IKestruneSupplyStep>, InterfaceEntry<IDispatch>, InterfaceEntry<ISupportErrorInfo>>;
  // Takes over both values.
  CSupplyStep(VARIANT& package, VARIANT& remainder) noexcept;

  HRESULT STDMETHODCALLTYPE get_Package(VARIANT* Package) override;
  HRESULT STDMETHODCALLTYPE get_Remainder(VARIANT* Remainder) override;

 private:
  ScopedVariant m_package;
  ScopedVariant m_remainder;
};

// A new object of class T made from args, handed out as its interface I;
// throws ScriptError(E_OUTOFMEMORY).
template <class T, class I, class... Args>
void NewResult(I** out, Args&&... args) {
  I** target = Required(out);
  *target = nullptr;
  auto* object = new (std::nothrow) CComObject<T>(std::forward<Args>(args)...);
  if (object == nullptr) throw ScriptError(E_OUTOFMEMORY, "out of memory");
  QueryNewInstance(object, InterfaceId<I>::value, reinterpret_cast<void**>(target));
}

}  // namespace kestrune
