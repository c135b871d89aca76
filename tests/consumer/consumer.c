/* A C library user's program: it sees only an installed Kestrune64 (on Linux
   kestrune.h and libkestrune64.so, on Windows the SDK folder), calls IKestrune
   through its vtable, encodes a request, and decodes the bytes back from an
   array of its own. Exit 0 when both conversions give exactly what they
   should. */
#include <kestrune.h>

#include <stdio.h>
#include <string.h>

#include "consumer_case.h"
#include "consumer_module.h"

static int Check(int condition, const char* what) {
  if (!condition) fprintf(stderr, "consumer (C): %s\n", what);
  return condition;
}

/* The text as a BSTR: each Latin-1 byte is one UTF-16 code unit. */
static BSTR XmlText(void) {
  const UINT length = (UINT)strlen(kXmlLatin1);
  BSTR text = SysAllocStringLen(NULL, length);
  UINT i;
  if (text == NULL) return NULL;
  for (i = 0; i < length; ++i) text[i] = (OLECHAR)(unsigned char)kXmlLatin1[i];
  return text;
}

/* The bytes of a VT_ARRAY | VT_UI1 VARIANT with lower bound 0 equal kWbxml. */
static int HoldsExpectedBytes(const VARIANT* wbxml) {
  LONG lower = -1, upper = -1;
  void* data = NULL;
  int same;
  if (!Check(wbxml->vt == (VT_ARRAY | VT_UI1), "ConvertToWBXML did not give a byte array")) return 0;
  if (!Check(SafeArrayGetLBound(wbxml->parray, 1, &lower) == S_OK &&
                 SafeArrayGetUBound(wbxml->parray, 1, &upper) == S_OK && lower == 0,
             "the byte array's bounds are unreadable or its lower bound is not 0")) {
    return 0;
  }
  if (!Check(SafeArrayAccessData(wbxml->parray, &data) == S_OK, "SafeArrayAccessData failed")) return 0;
  same = upper + 1 == (LONG)sizeof kWbxml && memcmp(data, kWbxml, sizeof kWbxml) == 0;
  SafeArrayUnaccessData(wbxml->parray);
  return Check(same, "ConvertToWBXML gave other bytes");
}

static int Encode(IKestrune* kestrune) {
  BSTR xml = XmlText();
  VARIANT wbxml;
  int ok;
  if (!Check(xml != NULL, "SysAllocStringLen failed")) return 0;
  VariantInit(&wbxml);
  ok = Check(kestrune->lpVtbl->ConvertToWBXML(kestrune, xml, &wbxml) == S_FALSE,
             "ConvertToWBXML did not return S_FALSE") &&
       HoldsExpectedBytes(&wbxml);
  VariantClear(&wbxml);
  SysFreeString(xml);
  return ok;
}

static int Decode(IKestrune* kestrune) {
  VARIANT wbxml;
  void* data = NULL;
  int ok;
  VariantInit(&wbxml);
  wbxml.parray = SafeArrayCreateVector(VT_UI1, 0, sizeof kWbxml);
  if (!Check(wbxml.parray != NULL, "SafeArrayCreateVector failed")) return 0;
  wbxml.vt = VT_ARRAY | VT_UI1;
  ok = Check(SafeArrayAccessData(wbxml.parray, &data) == S_OK, "SafeArrayAccessData failed");
  if (ok) {
    BSTR expected = XmlText();
    BSTR xml = NULL;
    memcpy(data, kWbxml, sizeof kWbxml);
    SafeArrayUnaccessData(wbxml.parray);
    ok = Check(expected != NULL, "SysAllocStringLen failed") &&
         Check(kestrune->lpVtbl->ConvertToXML(kestrune, wbxml, &xml) == S_OK, "ConvertToXML did not return S_OK") &&
         Check(SysStringLen(xml) == SysStringLen(expected) && memcmp(xml, expected, SysStringByteLen(expected)) == 0,
               "ConvertToXML gave another text");
    SysFreeString(xml);
    SysFreeString(expected);
  }
  ok = Check(VariantClear(&wbxml) == S_OK, "VariantClear failed") && ok;
  return ok;
}

int main(void) {
  IKestrune* kestrune = NULL;
  IUnknown* identity = NULL;
  int ok;
  if (OpenKestrune(&kestrune) != 0) return 1;
  ok = Check(kestrune->lpVtbl->QueryInterface(kestrune, &IID_IUnknown, (void**)&identity) == S_OK,
             "QueryInterface for IUnknown failed");
  if (ok) identity->lpVtbl->Release(identity);
  ok = ok && Encode(kestrune) && Decode(kestrune);
  kestrune->lpVtbl->Release(kestrune);
  if (CloseKestrune() != 0 || !ok) return 1;
  printf("consumer (C): created, encoded %u bytes, decoded them back\n", (unsigned)sizeof kWbxml);
  return 0;
}
