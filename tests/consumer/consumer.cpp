// A library user's program: it sees only an installed Kestrune64 (kestrune.h
// and libkestrune64.so), creates the component through its class factory,
// encodes a request, and decodes the bytes back from an array of its own.
// Exit 0 when both conversions give exactly what they should.
#include <kestrune.h>

#include <cstdio>
#include <cstring>

#include "consumer_case.h"

namespace {

bool Check(bool condition, const char* what) {
  if (!condition) std::fprintf(stderr, "consumer: %s\n", what);
  return condition;
}

// The bytes of a VT_ARRAY | VT_UI1 VARIANT with lower bound 0 equal kWbxml.
bool HoldsExpectedBytes(const VARIANT& wbxml) {
  if (!Check(wbxml.vt == (VT_ARRAY | VT_UI1), "ConvertToWBXML did not give a byte array")) return false;
  LONG lower = -1, upper = -1;
  if (!Check(SafeArrayGetLBound(wbxml.parray, 1, &lower) == S_OK &&
                 SafeArrayGetUBound(wbxml.parray, 1, &upper) == S_OK && lower == 0,
             "the byte array's bounds are unreadable or its lower bound is not 0")) {
    return false;
  }
  void* data = nullptr;
  if (!Check(SafeArrayAccessData(wbxml.parray, &data) == S_OK, "SafeArrayAccessData failed")) return false;
  const bool same = upper + 1 == static_cast<LONG>(sizeof kWbxml) && std::memcmp(data, kWbxml, sizeof kWbxml) == 0;
  SafeArrayUnaccessData(wbxml.parray);
  return Check(same, "ConvertToWBXML gave other bytes");
}

// The text as a BSTR: each Latin-1 byte is one UTF-16 code unit.
BSTR XmlText() {
  const UINT length = static_cast<UINT>(std::strlen(kXmlLatin1));
  const BSTR text = SysAllocStringLen(nullptr, length);
  if (text == nullptr) return nullptr;
  for (UINT i = 0; i < length; ++i) text[i] = static_cast<unsigned char>(kXmlLatin1[i]);
  return text;
}

bool Encode(IKestrune& kestrune) {
  const BSTR xml = XmlText();
  if (!Check(xml != nullptr, "SysAllocStringLen failed")) return false;
  VARIANT wbxml;
  VariantInit(&wbxml);
  const HRESULT hr = kestrune.ConvertToWBXML(xml, &wbxml);
  const bool ok = Check(hr == S_FALSE, "ConvertToWBXML did not return S_FALSE") && HoldsExpectedBytes(wbxml);
  VariantClear(&wbxml);
  SysFreeString(xml);
  return ok;
}

bool Decode(IKestrune& kestrune) {
  VARIANT wbxml;
  VariantInit(&wbxml);
  wbxml.parray = SafeArrayCreateVector(VT_UI1, 0, sizeof kWbxml);
  if (!Check(wbxml.parray != nullptr, "SafeArrayCreateVector failed")) return false;
  wbxml.vt = VT_ARRAY | VT_UI1;
  void* data = nullptr;
  bool ok = Check(SafeArrayAccessData(wbxml.parray, &data) == S_OK, "SafeArrayAccessData failed");
  if (ok) {
    std::memcpy(data, kWbxml, sizeof kWbxml);
    SafeArrayUnaccessData(wbxml.parray);
    const BSTR expected = XmlText();
    BSTR xml = nullptr;
    ok = Check(expected != nullptr, "SysAllocStringLen failed") &&
         Check(kestrune.ConvertToXML(wbxml, &xml) == S_OK, "ConvertToXML did not return S_OK") &&
         Check(
             SysStringLen(xml) == SysStringLen(expected) && std::memcmp(xml, expected, SysStringByteLen(expected)) == 0,
             "ConvertToXML gave another text");
    SysFreeString(expected);
    SysFreeString(xml);
  }
  ok = Check(VariantClear(&wbxml) == S_OK, "VariantClear failed") && ok;
  return ok;
}

}  // namespace

int main() {
  IClassFactory* factory = nullptr;
  if (!Check(DllGetClassObject(CLSID_Kestrune, IID_IClassFactory, reinterpret_cast<void**>(&factory)) == S_OK,
             "DllGetClassObject failed")) {
    return 1;
  }
  IKestrune* kestrune = nullptr;
  const HRESULT hr = factory->CreateInstance(nullptr, IID_IKestrune, reinterpret_cast<void**>(&kestrune));
  factory->Release();
  if (!Check(hr == S_OK && kestrune != nullptr, "CreateInstance failed")) return 1;
  const bool ok = Encode(*kestrune) && Decode(*kestrune);
  kestrune->Release();
  if (!Check(DllCanUnloadNow() == S_OK, "the module is still in use after the last Release")) return 1;
  if (!ok) return 1;
  std::printf("consumer: created, encoded %zu bytes, decoded them back\n", sizeof kWbxml);
  return 0;
}
