// IDispatch over a dual interface, answered by the type library's ITypeInfo
// for it, and rich error information: each object of the script class
// derives from ScriptDispatch<ItsInterface>.
#pragma once

#include <oaidl.h>

#include <new>
#include <string_view>
#include <utility>

#include "platform/critical_section_scope.h"
#include "component/script/script_error.h"
#include "component/script/win/script_interfaces.h"
#include "platform/com_ptr.h"
#include "platform/errors.h"
#include "platform/sync.h"

namespace kestrune {

// The ITypeInfo of interface iid in the module's own type library.
HRESULT LoadScriptTypeInfo(REFIID iid, ITypeInfo** info);

// Sets the thread's error object: source "Kestrune.Script", the interface
// and the description "CALL failed with NAME (0x...): REASON". Returns hr.
HRESULT ReportScriptFailure(REFIID iid, std::string_view call, HRESULT hr, std::string_view reason) noexcept;

// Runs work (which throws ScriptError and the like on failure): S_OK, or
// the failure's code with the error object set.
template <class Work>
HRESULT RunScriptCall(REFIID iid, std::string_view call, Work&& work) noexcept {
  try {
    work();
    return S_OK;
  } catch (const ScriptError& error) {
    return ReportScriptFailure(iid, call, error.Error(), error.Reason());
  } catch (const HResultException& error) {
    return ReportScriptFailure(iid, call, error.Error(),
                               error.Error() == E_POINTER ? "a missing pointer" : "the call failed");
  } catch (const std::bad_alloc&) {
    return ReportScriptFailure(iid, call, E_OUTOFMEMORY, "out of memory");
  } catch (...) {
    return ReportScriptFailure(iid, call, E_CAUGHT_EXCEPTION, "the component caught an exception");
  }
}

template <class Interface>
class ScriptDispatch : public Interface, public ISupportErrorInfo {
 public:
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) noexcept override {
    if (pctinfo == nullptr) return E_POINTER;
    *pctinfo = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID /*lcid*/, ITypeInfo** ppTInfo) noexcept override {
    if (ppTInfo == nullptr) return E_POINTER;
    *ppTInfo = nullptr;
    if (iTInfo != 0) return DISP_E_BADINDEX;
    ITypeInfo* info = nullptr;
    const HRESULT hr = TypeInfo(&info);
    if (SUCCEEDED(hr)) info->AddRef();
    *ppTInfo = info;
    return hr;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID /*lcid*/,
                                          DISPID* rgDispId) noexcept override {
    if (!IsEqualGUID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    const HRESULT hr = TypeInfo(&info);
    return FAILED(hr) ? hr : DispGetIDsOfNames(info, rgszNames, cNames, rgDispId);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID /*lcid*/, WORD wFlags,
                                   DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                   UINT* puArgErr) noexcept override {
    if (!IsEqualGUID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    const HRESULT hr = TypeInfo(&info);
    if (FAILED(hr)) return hr;
    return info->Invoke(static_cast<Interface*>(this), dispIdMember, wFlags, pDispParams, pVarResult, pExcepInfo,
                        puArgErr);
  }

  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) noexcept override {
    return IsEqualGUID(riid, InterfaceId<Interface>::value) ? S_OK : S_FALSE;
  }

 protected:
  ScriptDispatch() = default;

  template <class Work>
  HRESULT Call(std::string_view call, Work&& work) noexcept {
    return RunScriptCall(InterfaceId<Interface>::value, call, std::forward<Work>(work));
  }

 private:
  // The type information, loaded on first use and kept; not counted for the caller.
  HRESULT TypeInfo(ITypeInfo** info) noexcept {
    const CriticalSectionScope scope(m_typeInfoLoad);
    HRESULT hr = S_OK;
    if (!m_typeInfo) hr = LoadScriptTypeInfo(InterfaceId<Interface>::value, m_typeInfo.Out());
    *info = m_typeInfo.Get();
    return hr;
  }

  platform::CriticalSection m_typeInfoLoad;
  ComPtr<ITypeInfo> m_typeInfo;
};

}  // namespace kestrune
