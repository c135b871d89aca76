// The entry points a host finds by name.
#include "component/module.h"
#include "platform/com.h"
#include "platform/errors.h"

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  return kestrune::CatchingEveryException([&] { return kestrune::Module().GetClassObject(rclsid, riid, ppv); });
}

STDAPI DllCanUnloadNow() {
  return kestrune::CatchingEveryException([] { return kestrune::Module().CanUnloadNow(); });
}
