// DllRegisterServer and DllUnregisterServer: the registry script of each
// class under HKEY_CLASSES_ROOT, then the type library in the module's own
// resources. DllInstall with "user": the same keys under the current user's
// Software\Classes, and the type library for that user.
#include <windows.h>
#include <oleauto.h>
#include <olectl.h>

#include <cwchar>
#include <new>

#include "platform/com_ptr.h"
#include "component/module.h"
#include "component/registrar.h"
#include "component/win/classes_root_editor.h"
#include "component/win/registry_key_handle.h"
#include "component/win/this_module.h"

// oleaut32 exports these; the mingw-w64 headers do not declare them.
extern "C" HRESULT WINAPI RegisterTypeLibForUser(ITypeLib* library, OLECHAR* fullPath, OLECHAR* helpDir);
extern "C" HRESULT WINAPI UnRegisterTypeLibForUser(REFGUID libid, WORD major, WORD minor, LCID lcid, SYSKIND syskind);

namespace kestrune {
namespace {

enum class Scope { Machine, User };

HRESULT ApplyClassScripts(const std::wstring& modulePath, RegistrationMode mode, HKEY classesRoot) {
  ClassesRootEditor editor(classesRoot);
  for (const ClassEntry& entry : Module()) {
    const std::string_view script = ThisModuleResource(L"REGISTRY", entry.registryResource);
    if (script.empty()) return HRESULT_FROM_WIN32(ERROR_RESOURCE_DATA_NOT_FOUND);
    const HRESULT hr = ApplyRegistryScript(script, modulePath, mode, editor);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// LoadTypeLibEx's own registration would write an extended-length path.
HRESULT RegisterTypeLibrary(const std::wstring& modulePath, Scope scope) {
  ComPtr<ITypeLib> library;
  HRESULT hr = LoadTypeLibEx(modulePath.c_str(), REGKIND_NONE, library.Out());
  if (FAILED(hr)) return hr;
  LPOLESTR path = const_cast<LPOLESTR>(modulePath.c_str());
  return scope == Scope::Machine ? RegisterTypeLib(library.Get(), path, nullptr)
                                 : RegisterTypeLibForUser(library.Get(), path, nullptr);
}

HRESULT UnregisterTypeLibrary(const std::wstring& modulePath, Scope scope) {
  ComPtr<ITypeLib> library;
  HRESULT hr = LoadTypeLibEx(modulePath.c_str(), REGKIND_NONE, library.Out());
  if (FAILED(hr)) return hr;
  TLIBATTR* attributes = nullptr;
  if (FAILED(hr = library->GetLibAttr(&attributes))) return hr;
  const auto unregisterLibrary = scope == Scope::Machine ? UnRegisterTypeLib : UnRegisterTypeLibForUser;
  hr = unregisterLibrary(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum, attributes->lcid,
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

HRESULT Register(const std::wstring& modulePath, HKEY classesRoot, Scope scope) {
  const HRESULT hr = ApplyClassScripts(modulePath, RegistrationMode::Register, classesRoot);
  return FAILED(hr) ? hr : RegisterTypeLibrary(modulePath, scope);
}

HRESULT Unregister(const std::wstring& modulePath, HKEY classesRoot, Scope scope) {
  const HRESULT hr = ApplyClassScripts(modulePath, RegistrationMode::Unregister, classesRoot);
  return FAILED(hr) ? hr : UnregisterTypeLibrary(modulePath, scope);
}

}  // namespace
}  // namespace kestrune

STDAPI DllRegisterServer() {
  using namespace kestrune;
  return RunRegistration(
      [](const std::wstring& modulePath) { return Register(modulePath, HKEY_CLASSES_ROOT, Scope::Machine); });
}

STDAPI DllUnregisterServer() {
  using namespace kestrune;
  return RunRegistration(
      [](const std::wstring& modulePath) { return Unregister(modulePath, HKEY_CLASSES_ROOT, Scope::Machine); });
}

// regsvr32 /n /i:user (install) and /u /n /i:user; any other command line is
// refused, so that nothing is written where the caller did not ask.
STDAPI DllInstall(BOOL install, LPCWSTR commandLine) {
  using namespace kestrune;
  if (commandLine == nullptr || _wcsicmp(commandLine, L"user") != 0) return E_INVALIDARG;
  return RunRegistration([install](const std::wstring& modulePath) {
    RegistryKeyHandle userClasses;
    LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                                  userClasses.Out(), nullptr);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    // Wine's RegisterTypeLibForUser writes machine-wide; with HKEY_CLASSES_ROOT
    // mapped onto the user's classes for the call, every target writes them
    // only there.
    if ((status = RegOverridePredefKey(HKEY_CLASSES_ROOT, userClasses.Get())) != ERROR_SUCCESS) {
      return HRESULT_FROM_WIN32(status);
    }
    const HRESULT hr = install ? Register(modulePath, userClasses.Get(), Scope::User)
                               : Unregister(modulePath, userClasses.Get(), Scope::User);
    status = RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    return FAILED(hr) || status == ERROR_SUCCESS ? hr : HRESULT_FROM_WIN32(status);
  });
}
