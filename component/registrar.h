// Applies a registry script (see registry_script.h) through an editor of
// the keys under HKEY_CLASSES_ROOT.
#pragma once

#include <string_view>

#include "platform/ole_string.h"

namespace kestrune {

class RegistryEditor {
 public:
  virtual ~RegistryEditor() = default;
  // path: a key below HKEY_CLASSES_ROOT, its parts joined by backslashes.
  virtual HRESULT CreateKey(const OleString& path) = 0;
  // A string value of an existing key; an empty name sets the default value.
  virtual HRESULT SetValue(const OleString& path, const OleString& name, const OleString& data) = 0;
  // Removes the key with everything below it; S_OK when there is none.
  virtual HRESULT DeleteTree(const OleString& path) = 0;
};

enum class RegistrationMode { Register, Unregister };

// Register writes every key and value, first removing ForceRemove keys;
// Unregister removes every key not marked NoRemove with everything below it,
// and looks into NoRemove keys for subkeys to remove. Stops at the first
// failure and returns it; a script that does not parse changes nothing.
HRESULT ApplyRegistryScript(std::string_view script, OleStringView modulePath, RegistrationMode mode,
                            RegistryEditor& editor);

}  // namespace kestrune
