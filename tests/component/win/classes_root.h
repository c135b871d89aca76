// Reading keys and string values under a classes root: HKEY_CLASSES_ROOT,
// HKLM's or a user's Software\Classes.
#pragma once

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace kestrune::test {

inline std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// A classes root: a predefined key and the path of the classes below it.
struct ClassesRoot {
  HKEY key;
  std::wstring prefix;  // empty, or a path ending in a backslash

  std::wstring Path(const std::wstring& path) const { return prefix + path; }
};

inline const ClassesRoot kMergedClasses{HKEY_CLASSES_ROOT, L""};
inline const ClassesRoot kMachineClasses{HKEY_LOCAL_MACHINE, L"Software\\Classes\\"};
inline const ClassesRoot kUserClasses{HKEY_CURRENT_USER, L"Software\\Classes\\"};

inline bool KeyExists(const ClassesRoot& root, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root.key, root.Path(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// name null: the default value.
inline std::optional<std::wstring> StringValue(const ClassesRoot& root, const std::wstring& path,
                                               const wchar_t* name = nullptr) {
  wchar_t data[1024];
  DWORD bytes = sizeof data;
  if (RegGetValueW(root.key, root.Path(path).c_str(), name, RRF_RT_REG_SZ, nullptr, data, &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(data);
}

// The subkey names, sorted.
inline std::vector<std::wstring> Subkeys(const ClassesRoot& root, const std::wstring& path) {
  std::vector<std::wstring> names;
  HKEY key = nullptr;
  if (RegOpenKeyExW(root.key, root.Path(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
  wchar_t name[256];
  for (DWORD index = 0;; ++index) {
    DWORD length = 256;
    if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  RegCloseKey(key);
  std::sort(names.begin(), names.end());
  return names;
}

inline bool ClassesRootKeyExists(const std::wstring& path) { return KeyExists(kMergedClasses, path); }

inline std::optional<std::wstring> ClassesRootString(const std::wstring& path, const wchar_t* name = nullptr) {
  return StringValue(kMergedClasses, path, name);
}

inline std::vector<std::wstring> ClassesRootSubkeys(const std::wstring& path) { return Subkeys(kMergedClasses, path); }

}  // namespace kestrune::test
