// CoIncrementMTAUsage and CoDecrementMTAUsage, from Windows 8 on, looked up
// in ole32 when first used: the 32-bit mingw-w64 import library lacks them.
#define _WIN32_WINNT 0x0602
#define NTDDI_VERSION 0x06020000

#include "platform/apartment.h"
#include "platform/automation.h"

namespace kestrune::platform {
namespace {

template <class Function>
Function Ole32Function(const char* name) {
  const HMODULE ole32 = GetModuleHandleW(L"ole32.dll");
  return ole32 == nullptr ? nullptr : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(ole32, name)));
}

}  // namespace

MultithreadedApartmentUse::MultithreadedApartmentUse() {
  using Increment = HRESULT(WINAPI*)(CO_MTA_USAGE_COOKIE*);
  static const Increment increment = Ole32Function<Increment>("CoIncrementMTAUsage");
  CO_MTA_USAGE_COOKIE cookie = nullptr;
  if (increment != nullptr && SUCCEEDED(increment(&cookie))) m_cookie = cookie;
}

MultithreadedApartmentUse::~MultithreadedApartmentUse() {
  using Decrement = HRESULT(WINAPI*)(CO_MTA_USAGE_COOKIE);
  static const Decrement decrement = Ole32Function<Decrement>("CoDecrementMTAUsage");
  if (m_cookie != nullptr && decrement != nullptr) decrement(static_cast<CO_MTA_USAGE_COOKIE>(m_cookie));
}

}  // namespace kestrune::platform
