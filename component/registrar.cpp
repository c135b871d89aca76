#include "component/registrar.h"

#include <vector>

#include "component/registry_script.h"

namespace kestrune {
namespace {

OleString Join(const OleString& parent, const OleString& name) {
  return parent.empty() ? name : parent + OLESTR("\\") + name;
}

HRESULT RegisterKey(const RegistryKey& key, const OleString& parent, RegistryEditor& editor) {
  const OleString path = Join(parent, key.name);
  HRESULT hr = S_OK;
  if (key.mark == RegistryKey::Mark::ForceRemove && FAILED(hr = editor.DeleteTree(path))) return hr;
  if (FAILED(hr = editor.CreateKey(path))) return hr;
  for (const RegistryValue& value : key.values) {
    if (FAILED(hr = editor.SetValue(path, value.name, value.data))) return hr;
  }
  for (const RegistryKey& subkey : key.subkeys) {
    if (FAILED(hr = RegisterKey(subkey, path, editor))) return hr;
  }
  return S_OK;
}

HRESULT UnregisterKey(const RegistryKey& key, const OleString& parent, RegistryEditor& editor) {
  const OleString path = Join(parent, key.name);
  if (key.mark != RegistryKey::Mark::NoRemove) return editor.DeleteTree(path);
  for (const RegistryKey& subkey : key.subkeys) {
    const HRESULT hr = UnregisterKey(subkey, path, editor);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

HRESULT ApplyRegistryScript(std::string_view script, OleStringView modulePath, RegistrationMode mode,
                            RegistryEditor& editor) {
  std::vector<RegistryKey> keys;
  HRESULT hr = ParseRegistryScript(script, modulePath, keys);
  if (FAILED(hr)) return hr;
  const auto apply = mode == RegistrationMode::Register ? RegisterKey : UnregisterKey;
  for (const RegistryKey& key : keys) {
    if (FAILED(hr = apply(key, OleString(), editor))) return hr;
  }
  return S_OK;
}

}  // namespace kestrune
