// The registry editor over HKEY_CLASSES_ROOT.
#pragma once

#include "component/registrar.h"

namespace kestrune {

class ClassesRootEditor final : public RegistryEditor {
 public:
  HRESULT CreateKey(const OleString& path) override;
  HRESULT SetValue(const OleString& path, const OleString& name, const OleString& data) override;
  HRESULT DeleteTree(const OleString& path) override;
};

}  // namespace kestrune
