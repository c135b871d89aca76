#include "component/win/classes_root_editor.h"

#include <windows.h>

namespace kestrune {
namespace {

class RegistryKeyHandle {
 public:
  RegistryKeyHandle() = default;
  ~RegistryKeyHandle() {
    if (m_key != nullptr) RegCloseKey(m_key);
  }
  RegistryKeyHandle(const RegistryKeyHandle&) = delete;
  RegistryKeyHandle& operator=(const RegistryKeyHandle&) = delete;
  HKEY Get() const { return m_key; }
  HKEY* Out() { return &m_key; }

 private:
  HKEY m_key = nullptr;
};

}  // namespace

HRESULT ClassesRootEditor::CreateKey(const OleString& path) {
  RegistryKeyHandle key;
  return HRESULT_FROM_WIN32(
      RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key.Out(), nullptr));
}

HRESULT ClassesRootEditor::SetValue(const OleString& path, const OleString& name, const OleString& data) {
  RegistryKeyHandle key;
  LONG status = RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_SET_VALUE, key.Out());
  if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
  const DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
  status = RegSetValueExW(key.Get(), name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(data.c_str()), bytes);
  return HRESULT_FROM_WIN32(status);
}

HRESULT ClassesRootEditor::DeleteTree(const OleString& path) {
  const LONG status = RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str());
  return status == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(status);
}

}  // namespace kestrune
