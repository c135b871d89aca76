/* Linux: the object from libkestrune64.so's class factory, which the program
   links; the module is let go when nothing of it is in use. */
#include <stdio.h>

#include "consumer_module.h"

int OpenKestrune(IKestrune** kestrune) {
  IClassFactory* factory = NULL;
  HRESULT hr = DllGetClassObject(&CLSID_Kestrune, &IID_IClassFactory, (void**)&factory);
  if (hr != S_OK) {
    fprintf(stderr, "consumer (C): DllGetClassObject failed: 0x%08X\n", (unsigned)hr);
    return 1;
  }
  hr = factory->lpVtbl->CreateInstance(factory, NULL, &IID_IKestrune, (void**)kestrune);
  factory->lpVtbl->Release(factory);
  if (hr != S_OK || *kestrune == NULL) {
    fprintf(stderr, "consumer (C): CreateInstance failed: 0x%08X\n", (unsigned)hr);
    return 1;
  }
  return 0;
}

int CloseKestrune(void) {
  if (DllCanUnloadNow() == S_OK) return 0;
  fprintf(stderr, "consumer (C): the module is still in use after the last Release\n");
  return 1;
}
