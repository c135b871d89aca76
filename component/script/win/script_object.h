// CKestruneScript, the class scripts create as Kestrune.Script: the dual
// IKestruneScript over ScriptCalls, with rich error information.
#pragma once

#include <memory>

#include "component/co_class.h"
#include "component/interface_map.h"
#include "component/object_root.h"
#include "component/resource.h"
#include "component/script/script_calls.h"
#include "component/script/win/script_dispatch.h"

namespace kestrune {

class CKestruneScript : public CComObjectRootEx<CComMultiThreadModel>,
                        public CComCoClass<CKestruneScript, &CLSID_KestruneScript>,
                        public ScriptDispatch<IKestruneScript> {
 public:
  using Interfaces =
      InterfaceMap<InterfaceEntry<IKestruneScript>, InterfaceEntry<IDispatch>, InterfaceEntry<ISupportErrorInfo>>;
  static constexpr UINT kRegistryResource = IDR_KESTRUNE_SCRIPT;

  CKestruneScript() noexcept;

  HRESULT STDMETHODCALLTYPE ConvertToWBXML(BSTR Xml, VARIANT* Wbxml) override;
  HRESULT STDMETHODCALLTYPE ConvertToXML(VARIANT Wbxml, BSTR* Xml) override;
  HRESULT STDMETHODCALLTYPE CreateExecutePackage(BSTR Xml, VARIANT* Package) override;
  HRESULT STDMETHODCALLTYPE CreateGetStatusPackage(VARIANT TaskId, VARIANT* Package) override;
  HRESULT STDMETHODCALLTYPE CreateRequestDataPackage(BSTR Xml, VARIANT TaskId, VARIANT* Package) override;
  HRESULT STDMETHODCALLTYPE CreateSupplyDataPackage(BSTR Xml, VARIANT TaskId, VARIANT Data, VARIANT MaxObjSize,
                                                    IKestruneSupplyStep** Step) override;
  HRESULT STDMETHODCALLTYPE SupplyDataPackages(BSTR Xml, VARIANT TaskId, VARIANT Data, VARIANT MaxObjSize,
                                               IKestrunePackages** Packages) override;
  HRESULT STDMETHODCALLTYPE GetStatus(VARIANT Reply, IKestruneStatus** Status) override;
  HRESULT STDMETHODCALLTYPE SetVersion(VARIANT Version) override;
  HRESULT STDMETHODCALLTYPE ByteCount(VARIANT Bytes, LONG* Count) override;
  HRESULT STDMETHODCALLTYPE BytesToHex(VARIANT Bytes, BSTR* Hex) override;
  HRESULT STDMETHODCALLTYPE HexToBytes(BSTR Hex, VARIANT* Bytes) override;
  HRESULT STDMETHODCALLTYPE BytesToArray(VARIANT Bytes, VARIANT* Numbers) override;
  HRESULT STDMETHODCALLTYPE ReadFile(BSTR Path, VARIANT* Bytes) override;
  HRESULT STDMETHODCALLTYPE WriteFile(BSTR Path, VARIANT Bytes) override;

 private:
  // The engine work; throws ScriptError when the object has no engine.
  ScriptCalls& Calls();

  std::unique_ptr<ScriptCalls> m_calls;
};

}  // namespace kestrune
