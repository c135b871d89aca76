// DllRegisterServer and DllUnregisterServer: the registry script of each
// class, then the type library in the module's own resources.
#include <windows.h>
#include <oleauto.h>
#include <olectl.h>

#include <new>

#include "platform/com_ptr.h"
#include "component/module.h"
#include "component/registrar.h"
#include "component/win/classes_root_editor.h"
#include "component/win/this_module.h"

namespace kestrune {
namespace {

HRESULT ApplyClassScripts(const std::wstring& modulePath, RegistrationMode mode) {
  ClassesRootEditor editor;
  for (const ClassEntry& entry : Module()) {
    const std::string_view script = ThisModuleResource(L"REGISTRY", entry.registryResource);
    if (script.empty()) return HRESULT_FROM_WIN32(ERROR_RESOURCE_DATA_NOT_FOUND);
    const HRESULT hr = ApplyRegistryScript(script, modulePath, mode, editor);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// LoadTypeLibEx's own registration would write an extended-length path.
HRESULT RegisterTypeLibrary(const std::wstring& modulePath) {
  ComPtr<ITypeLib> library;
  HRESULT hr = LoadTypeLibEx(modulePath.c_str(), REGKIND_NONE, library.Out());
  if (FAILED(hr)) return hr;
  return RegisterTypeLib(library.Get(), const_cast<LPOLESTR>(modulePath.c_str()), nullptr);
}

HRESULT UnregisterTypeLibrary(const std::wstring& modulePath) {
  ComPtr<ITypeLib> library;
  HRESULT hr = LoadTypeLibEx(modulePath.c_str(), REGKIND_NONE, library.Out());
  if (FAILED(hr)) return hr;
  TLIBATTR* attributes = nullptr;
  if (FAILED(hr = library->GetLibAttr(&attributes))) return hr;
  hr = UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum, attributes->lcid,
                         attributes->syskind);
  library->ReleaseTLibAttr(attributes);
  return hr;
}

template <class Steps>
HRESULT RunRegistration(Steps steps) noexcept {
  try {
    const std::wstring modulePath = ThisModulePath();
    if (modulePath.empty()) return HRESULT_FROM_WIN32(GetLastError());
    return steps(modulePath);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

}  // namespace
}  // namespace kestrune

STDAPI DllRegisterServer() {
  using namespace kestrune;
  return RunRegistration([](const std::wstring& modulePath) {
    const HRESULT hr = ApplyClassScripts(modulePath, RegistrationMode::Register);
    return FAILED(hr) ? hr : RegisterTypeLibrary(modulePath);
  });
}

STDAPI DllUnregisterServer() {
  using namespace kestrune;
  return RunRegistration([](const std::wstring& modulePath) {
    const HRESULT hr = ApplyClassScripts(modulePath, RegistrationMode::Unregister);
    return FAILED(hr) ? hr : UnregisterTypeLibrary(modulePath);
  });
}
