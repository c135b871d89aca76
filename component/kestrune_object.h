// CKestrune: the object clients create. It owns one conversion engine and
// turns each IKestrune call into engine operations and an HRESULT. Threads
// may share an instance: its count is interlocked and its calls take turns.
#pragma once

#include <memory>

#include "component/co_class.h"
#include "component/interface_map.h"
#include "component/kestrune_interface.h"
#include "component/object_root.h"
#include "component/resource.h"
#include "engine/wbxml_converter.h"
#include "platform/sync.h"

namespace kestrune {

class CKestrune : public CComObjectRootEx<CComMultiThreadModel>,
                  public CComCoClass<CKestrune, &CLSID_Kestrune>,
                  public IKestrune {
 public:
  using Interfaces = InterfaceMap<InterfaceEntry<IKestrune>>;
  static constexpr UINT kRegistryResource = IDR_KESTRUNE;

  // Makes the engine; may throw, which leaves the object without one.
  using EngineFactory = std::unique_ptr<CWbxmlConverter> (*)();

  CKestrune() noexcept;
  explicit CKestrune(EngineFactory createEngine) noexcept;

  HRESULT STDMETHODCALLTYPE CreateExecutePackage(BSTR bstrXml, VARIANT* pvarWbxml) override;
  HRESULT STDMETHODCALLTYPE CreateGetStatusPackage(ULONG dwID, VARIANT* pvarWbxml) override;
  HRESULT STDMETHODCALLTYPE CreateSupplyDataPackage(BSTR bstrXml, ULONG dwID, ULONG dwMaxObjSize, VARIANT* pvarData,
                                                    VARIANT* pvarWbxml) override;
  HRESULT STDMETHODCALLTYPE CreateRequestDataPackage(BSTR bstrXml, ULONG dwID, VARIANT* pvarWbxml) override;
  HRESULT STDMETHODCALLTYPE GetStatus(VARIANT varWbxml, ULONG* lpdwID, ULONG* lpdwStatus, BSTR* pbstrXml,
                                      VARIANT* pvarData) override;
  HRESULT STDMETHODCALLTYPE SetVersion(ULONG dwVersion) override;
  HRESULT STDMETHODCALLTYPE ConvertToXML(VARIANT varWbxml, BSTR* pbstrXml) override;
  HRESULT STDMETHODCALLTYPE ConvertToWBXML(BSTR bstrXml, VARIANT* pvarWbxml) override;

 private:
  // The frame of every engine-backed method: E_FAIL without an engine, the
  // work's own result otherwise, E_CAUGHT_EXCEPTION for anything thrown; the
  // work holds the instance's call lock.
  template <class Work>
  HRESULT Forward(Work&& work) noexcept;

  std::unique_ptr<CWbxmlConverter> m_pEngine;
  platform::CriticalSection m_callLock;
};

}  // namespace kestrune
