#include "tools/kestrune_component.h"

#include <string>
#include <windows.h>

#include "platform/apartment.h"
#include "tools/exit_status.h"

namespace kestrune::cli {
namespace {

constexpr wchar_t kProgId[] = L"Kestrune.Kestrune";
constexpr const wchar_t* kModuleName = sizeof(void*) == 8 ? L"Kestrune64.dll" : L"Kestrune32.dll";

using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

// The module beside this program, loaded once and kept for the process.
GetClassObject ModuleEntry() {
  static GetClassObject entry = [] {
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = 0;
    while ((length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()))) == path.size()) {
      path.resize(path.size() * 2);
    }
    if (length == 0) CheckCreation(HRESULT_FROM_WIN32(GetLastError()), "GetModuleFileName");
    path.resize(length);
    path.replace(path.find_last_of(L"\\/") + 1, std::wstring::npos, kModuleName);
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) CheckCreation(HRESULT_FROM_WIN32(GetLastError()), "loading the DLL beside kestrune.exe");
    const FARPROC address = GetProcAddress(module, "DllGetClassObject");
    if (address == nullptr) CheckCreation(HRESULT_FROM_WIN32(GetLastError()), "finding DllGetClassObject");
    return reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(address));
  }();
  return entry;
}

bool NotRegistered(HRESULT hr) { return hr == CO_E_CLASSSTRING || hr == REGDB_E_CLASSNOTREG; }

}  // namespace

ComPtr<IKestrune> CreateKestrune() {
  static platform::ComApartment apartment;
  ComPtr<IKestrune> instance;
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(kProgId, &clsid);
  if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IKestrune, instance.OutVoid());
  if (!NotRegistered(hr)) {
    CheckCreation(hr, "CoCreateInstance of Kestrune.Kestrune");
    return instance;
  }
  ComPtr<IClassFactory> factory;
  CheckCreation(ModuleEntry()(CLSID_Kestrune, IID_IClassFactory, factory.OutVoid()), "DllGetClassObject");
  CheckCreation(factory->CreateInstance(nullptr, IID_IKestrune, instance.OutVoid()), "CreateInstance");
  return instance;
}

}  // namespace kestrune::cli
