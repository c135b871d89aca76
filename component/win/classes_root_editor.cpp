#include "component/win/classes_root_editor.h"

#include "component/win/registry_key_handle.h"

namespace kestrune {

HRESULT ClassesRootEditor::CreateKey(const OleString& path) {
  RegistryKeyHandle key;
  return HRESULT_FROM_WIN32(
      RegCreateKeyExW(m_root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key.Out(), nullptr));
}

HRESULT ClassesRootEditor::SetValue(const OleString& path, const OleString& name, const OleString& data) {
  RegistryKeyHandle key;
  LONG status = RegOpenKeyExW(m_root, path.c_str(), 0, KEY_SET_VALUE, key.Out());
  if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
  const DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
  status = RegSetValueExW(key.Get(), name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(data.c_str()), bytes);
  return HRESULT_FROM_WIN32(status);
}

HRESULT ClassesRootEditor::DeleteTree(const OleString& path) {
  const LONG status = RegDeleteTreeW(m_root, path.c_str());
  return status == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(status);
}

}  // namespace kestrune
