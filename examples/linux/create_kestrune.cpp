#include "examples/create_kestrune.h"

namespace kestrune::example {

HRESULT CreateKestrune(ComPtr<IKestrune>& kestrune) {
  ComPtr<IClassFactory> factory;
  const HRESULT hr = DllGetClassObject(CLSID_Kestrune, IID_IClassFactory, factory.OutVoid());
  if (FAILED(hr)) return hr;
  return factory->CreateInstance(nullptr, IID_IKestrune, kestrune.OutVoid());
}

}  // namespace kestrune::example
