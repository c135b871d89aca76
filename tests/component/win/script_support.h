// Calling the script class the way compiled clients and script hosts do:
// creation by ProgID, and late-bound calls by name through IDispatch with
// the error a host reads.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/automation_holders.h"
#include "tests/component/component_test_support.h"
#include "tests/test_support.h"

namespace kestrune::test {

template <class Interface>
ComPtr<Interface> CreateByProgId(const wchar_t* progId, REFIID iid) {
  CLSID clsid;
  ComPtr<Interface> object;
  if (FAILED(CLSIDFromProgID(progId, &clsid))) return object;
  CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object.OutVoid());
  return object;
}

inline ComPtr<IKestruneScript> NewScript() {
  return CreateByProgId<IKestruneScript>(L"Kestrune.Script", IID_IKestruneScript);
}
inline ComPtr<IKestrune> NewKestruneByProgId() {
  return CreateByProgId<IKestrune>(L"Kestrune.Kestrune", IID_IKestrune);
}

// A VARIANT argument for a call, owned by the caller's vector.
inline VARIANT Long(LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}
inline VARIANT Text(const char* ascii) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = Bstr(ascii).Release();
  return v;
}
inline VARIANT ByteArray(const ByteString& bytes) {
  VARIANT v;
  VariantInit(&v);
  SetBytes(&v, bytes);
  return v;
}

// The outcome of a late-bound call: its result code, its value and the
// exception's source and description (UTF-16 shown as ASCII).
struct LateCall {
  HRESULT hr = E_UNEXPECTED;
  ScopedVariant value;
  std::string source;
  std::string description;
};

// Calls member name of object with arguments in order (they are cleared).
inline void Invoke(IDispatch& object, const wchar_t* name, WORD flags, std::vector<VARIANT> arguments, LateCall& call) {
  DISPID id = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  call.hr = object.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (SUCCEEDED(call.hr)) {
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    DISPPARAMS parameters = {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    EXCEPINFO exception = {};
    UINT argumentError = 0;
    call.hr = object.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, call.value.Get(), &exception,
                            &argumentError);
    if (exception.bstrSource != nullptr) call.source = Ascii(UniqueBstr(exception.bstrSource).View());
    if (exception.bstrDescription != nullptr) call.description = Ascii(UniqueBstr(exception.bstrDescription).View());
    SysFreeString(exception.bstrHelpFile);
  }
  for (VARIANT& argument : arguments) VariantClear(&argument);
}

// A method's value (as a byte-array's hex, a text or a number) or "failed".
inline std::string ValueText(const VARIANT& value) {
  switch (value.vt) {
    case VT_ARRAY | VT_UI1: return "[" + ToHex(BytesOf(value)) + "]";
    case VT_BSTR: return Ascii(OleStringView(value.bstrVal, SysStringLen(value.bstrVal)));
    case VT_I4: return std::to_string(value.lVal);
    case VT_R8: return std::to_string(static_cast<unsigned long long>(value.dblVal));
    case VT_EMPTY: return "empty";
    case VT_NULL: return "null";
    default: return "vt " + std::to_string(value.vt);
  }
}

inline std::string LateValue(IDispatch& object, const wchar_t* name, std::vector<VARIANT> arguments,
                             WORD flags = DISPATCH_METHOD) {
  LateCall call;
  Invoke(object, name, flags, std::move(arguments), call);
  return FAILED(call.hr) ? "failed " + call.description : ValueText(call.value.Ref());
}

}  // namespace kestrune::test
