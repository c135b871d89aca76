// The entry points a host finds by name.
#include "component/module.h"
#include "platform/com.h"

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  return kestrune::Module().GetClassObject(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow() { return kestrune::Module().CanUnloadNow(); }
