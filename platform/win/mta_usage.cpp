// CoIncrementMTAUsage is declared from Windows 8 on.
#define _WIN32_WINNT 0x0602
#define NTDDI_VERSION 0x06020000

#include "platform/apartment.h"
#include "platform/automation.h"

namespace kestrune::platform {

MultithreadedApartmentUse::MultithreadedApartmentUse() {
  CO_MTA_USAGE_COOKIE cookie = nullptr;
  if (SUCCEEDED(CoIncrementMTAUsage(&cookie))) m_cookie = cookie;
}

MultithreadedApartmentUse::~MultithreadedApartmentUse() {
  if (m_cookie != nullptr) CoDecrementMTAUsage(static_cast<CO_MTA_USAGE_COOKIE>(m_cookie));
}

}  // namespace kestrune::platform
