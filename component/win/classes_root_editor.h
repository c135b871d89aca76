// The registry editor over a classes root: HKEY_CLASSES_ROOT for the
// machine, or a user's Software\Classes key.
#pragma once

#include <windows.h>

#include "component/registrar.h"

namespace kestrune {

class ClassesRootEditor final : public RegistryEditor {
 public:
  // root stays owned by the caller and open while the editor is used.
  explicit ClassesRootEditor(HKEY root) noexcept : m_root(root) {}

  HRESULT CreateKey(const OleString& path) override;
  HRESULT SetValue(const OleString& path, const OleString& name, const OleString& data) override;
  HRESULT DeleteTree(const OleString& path) override;

 private:
  HKEY m_root;
};

}  // namespace kestrune
