/*
 * Ties COM initialisation of the calling thread to an object's lifetime, calling CoUninitialize
 * only if CoInitializeEx succeeded, S_FALSE included.
 */
#include "platform/apartment.h"

#include "platform/automation.h"

namespace kestrune::platform {

ComApartment::ComApartment(Kind kind) {
  const DWORD model = kind == Kind::MultiThreaded ? COINIT_MULTITHREADED : COINIT_APARTMENTTHREADED;
  m_initialized = SUCCEEDED(CoInitializeEx(nullptr, model));
}

ComApartment::~ComApartment() {
  if (m_initialized) CoUninitialize();
}

}  // namespace kestrune::platform
