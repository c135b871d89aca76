// A critical section held for as long as the holder lives.
#pragma once

#include "platform/sync.h"

namespace kestrune {

class CriticalSectionScope {
 public:
  explicit CriticalSectionScope(platform::CriticalSection& section) : m_section(section) { m_section.Enter(); }
  ~CriticalSectionScope() { m_section.Leave(); }
  CriticalSectionScope(const CriticalSectionScope&) = delete;
  CriticalSectionScope& operator=(const CriticalSectionScope&) = delete;

 private:
  platform::CriticalSection& m_section;
};

}  // namespace kestrune
