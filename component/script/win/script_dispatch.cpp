#include "component/script/win/script_dispatch.h"

#include "component/win/this_module.h"
#include "engine/utf8.h"
#include "platform/automation_holders.h"

namespace kestrune {

// The library is loaded from the module itself, so the class also works
// where its type library was never registered.
HRESULT LoadScriptTypeInfo(REFIID iid, ITypeInfo** info) {
  try {
    ComPtr<ITypeLib> library;
    const HRESULT hr = LoadTypeLibEx(ThisModulePath().c_str(), REGKIND_NONE, library.Out());
    return FAILED(hr) ? hr : library->GetTypeInfoOfGuid(iid, info);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT ReportScriptFailure(REFIID iid, std::string_view call, HRESULT hr, std::string_view reason) noexcept {
  try {
    const UniqueBstr description = UniqueBstr::Copy(FromUtf8(DescribeFailure(call, hr, reason)));
    ComPtr<ICreateErrorInfo> created;
    if (FAILED(CreateErrorInfo(created.Out()))) return hr;
    created->SetGUID(iid);
    created->SetSource(const_cast<LPOLESTR>(L"Kestrune.Script"));
    created->SetDescription(description.Get());
    ComPtr<IErrorInfo> error;
    if (SUCCEEDED(created->QueryInterface(IID_IErrorInfo, error.OutVoid()))) SetErrorInfo(0, error.Get());
  } catch (...) {
    // The code alone still tells the failure.
  }
  return hr;
}

}  // namespace kestrune
