#include "examples/create_kestrune.h"

#include "platform/shared_library.h"

namespace kestrune::example {

HRESULT CreateKestrune(ComPtr<IKestrune>& kestrune) {
  // Loaded once; unloaded at exit, after the host has released its objects.
  static const platform::SharedLibrary library("libkestrune64.so");
  using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
  const auto getClassObject = library.Symbol<GetClassObject>("DllGetClassObject");
  if (getClassObject == nullptr) return E_FAIL;
  ComPtr<IClassFactory> factory;
  const HRESULT hr = getClassObject(CLSID_Kestrune, IID_IClassFactory, factory.OutVoid());
  if (FAILED(hr)) return hr;
  return factory->CreateInstance(nullptr, IID_IKestrune, kestrune.OutVoid());
}

}  // namespace kestrune::example
