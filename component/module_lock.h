// One lock on the module for as long as the holder lives.
#pragma once

#include "component/module.h"

namespace kestrune {

class ModuleLock {
 public:
  ModuleLock() noexcept { Module().Lock(); }
  ~ModuleLock() { Module().Unlock(); }
  ModuleLock(const ModuleLock&) = delete;
  ModuleLock& operator=(const ModuleLock&) = delete;
};

}  // namespace kestrune
