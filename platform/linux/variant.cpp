// VARIANT: VariantInit and VariantClear.
#include "platform/automation.h"

namespace {

// The types VariantClear accepts, as oleaut32 judges them.
bool IsValidType(VARTYPE vt) {
  // For example, 0x2008 splits into VT_ARRAY and VT_BSTR.
  const VARTYPE extra = vt & static_cast<VARTYPE>(~VT_TYPEMASK);
  const VARTYPE base = vt & VT_TYPEMASK;
  if ((extra & (VT_VECTOR | VT_RESERVED)) != 0) return false;
  constexpr VARTYPE kVoid = 24, kRecord = 36, kClsid = 72, kUnused = 15;
  if (base >= kVoid && base != kRecord && base != kClsid) return false;
  // There is no array of, or reference to, VT_EMPTY or VT_NULL.
  if ((extra & (VT_BYREF | VT_ARRAY)) != 0 && base <= VT_NULL) return false;
  return base != kUnused;
}

}  // namespace

void VariantInit(VARIANT* pvarg) {
  if (pvarg != nullptr) pvarg->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* pvarg) {
  if (pvarg == nullptr) return E_INVALIDARG;
  if (!IsValidType(pvarg->vt)) return DISP_E_BADVARTYPE;
  // Data held by reference belongs to someone else, so only the type is reset.
  if ((pvarg->vt & VT_BYREF) == 0) {
    if ((pvarg->vt & VT_ARRAY) != 0) {
      // A null parray counts as destroyed and gives S_OK.
      const HRESULT hr = SafeArrayDestroy(pvarg->parray);
      if (FAILED(hr)) return hr;  // a locked array stays where it is
    } else if (pvarg->vt == VT_BSTR) {
      SysFreeString(pvarg->bstrVal);
    }
  }
  // Reached only after a successful release; the value field keeps its old bits.
  pvarg->vt = VT_EMPTY;
  return S_OK;
}
