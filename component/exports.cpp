// The entry points a host finds by name.
#include "component/abi_boundary.h"
#include "component/module.h"
#include "platform/com.h"

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  return kestrune::ResultAcrossTheAbi([&] { return kestrune::Module().GetClassObject(rclsid, riid, ppv); });
}

STDAPI DllCanUnloadNow() {
  return kestrune::ResultAcrossTheAbi([] { return kestrune::Module().CanUnloadNow(); });
}
