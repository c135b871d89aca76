/* Windows: the registered class (regsvr32 Kestrune64.dll) created through
   COM, in the program's multithreaded apartment. */
#include <stdio.h>

#include "consumer_module.h"

int OpenKestrune(IKestrune** kestrune) {
  HRESULT hr = CoInitializeEx(NULL, COINIT_MULTITHREADED);
  if (FAILED(hr)) {
    fprintf(stderr, "consumer (C): CoInitializeEx failed: 0x%08lX\n", (unsigned long)hr);
    return 1;
  }
  hr = CoCreateInstance(&CLSID_Kestrune, NULL, CLSCTX_INPROC_SERVER, &IID_IKestrune, (void**)kestrune);
  if (hr != S_OK || *kestrune == NULL) {
    fprintf(stderr, "consumer (C): CoCreateInstance failed: 0x%08lX\n", (unsigned long)hr);
    CoUninitialize();
    return 1;
  }
  return 0;
}

int CloseKestrune(void) {
  CoUninitialize();
  return 0;
}
