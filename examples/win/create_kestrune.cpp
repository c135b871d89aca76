/*
 * Looks up the class registered under a ProgID and creates it in-process, handing back a failed
 * HRESULT unchanged.
 */
#include "examples/create_kestrune.h"

namespace kestrune::example {

HRESULT CreateKestrune(ComPtr<IKestrune>& kestrune) {
  CLSID clsid;
  const HRESULT hr = CLSIDFromProgID(L"Kestrune.Kestrune", &clsid);
  if (FAILED(hr)) return hr;
  return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IKestrune, kestrune.OutVoid());
}

}  // namespace kestrune::example
