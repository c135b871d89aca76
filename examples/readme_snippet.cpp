// How a Windows application uses Kestrune64.dll once it is registered
// (regsvr32 Kestrune64.dll): kestrune.h comes from kestrune.idl (widl or
// midl), and the identifiers come with it through __uuidof.
#include <windows.h>

#include <cstdio>

#include "kestrune.h"

int main() {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  CLSID clsid;
  IKestrune* kestrune = nullptr;
  HRESULT hr = CLSIDFromProgID(L"Kestrune.Kestrune", &clsid);
  if (SUCCEEDED(hr)) {
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IKestrune),
                          reinterpret_cast<void**>(&kestrune));
  }
  if (SUCCEEDED(hr)) {
    // A package is a VARIANT holding a SAFEARRAY of bytes; success is S_FALSE.
    BSTR command = SysAllocString(L"<ListDataOwners/>");
    VARIANT package;
    VariantInit(&package);
    hr = kestrune->CreateExecutePackage(command, &package);
    BYTE* bytes = nullptr;
    if (SUCCEEDED(hr) && SUCCEEDED(SafeArrayAccessData(package.parray, reinterpret_cast<void**>(&bytes)))) {
      const ULONG count = package.parray->rgsabound[0].cElements;
      for (ULONG i = 0; i < count; ++i) std::printf("%02X ", bytes[i]);  // send these to the device
      SafeArrayUnaccessData(package.parray);
    }
    VariantClear(&package);
    SysFreeString(command);
    kestrune->Release();
  }
  CoUninitialize();
  return SUCCEEDED(hr) ? 0 : 1;
}
