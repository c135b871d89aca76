// Linux stand-ins for the OLE Automation pieces the core uses: result codes,
// BSTR, VARIANT, SAFEARRAY and the task allocator. Names, layouts (x64) and
// semantics follow the Windows API so the core compiles unchanged; what is
// not listed here (interfaces, records, VT_VARIANT arrays) is not provided.
// C99 and C++ read the same declarations, as Windows's own headers serve both.
#pragma once

#include <stddef.h>
#include <stdint.h>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint16_t USHORT;
typedef uint32_t DWORD;
typedef uint32_t ULONG;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef int32_t INT;
typedef int32_t HRESULT;
typedef int32_t BOOL;
typedef int16_t SHORT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef size_t SIZE_T;
typedef uint16_t VARTYPE;
typedef int16_t VARIANT_BOOL;
// A UTF-16 code unit, as on Windows; C has no char16_t before C11's <uchar.h>,
// whose char16_t is this same 16-bit unsigned type.
#ifdef __cplusplus
typedef char16_t OLECHAR;
#else
typedef uint16_t OLECHAR;
#endif
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef OLECHAR* BSTR;

// u"" literals: C++ and C11.
#define OLESTR(str) u##str

#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_UNEXPECTED ((HRESULT)0x8000FFFF)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_FAIL ((HRESULT)0x80004005)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define DISP_E_BADVARTYPE ((HRESULT)0x80020008)
#define DISP_E_BADINDEX ((HRESULT)0x8002000B)
#define DISP_E_ARRAYISLOCKED ((HRESULT)0x8002000D)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110)
#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111)

enum VARENUM {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,  // a type name only: no VARIANT arrays are made here
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_VECTOR = 0x1000,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_RESERVED = 0x8000,
  VT_TYPEMASK = 0x0fff,
};

// SAFEARRAY::fFeatures.
#define FADF_AUTO ((USHORT)0x0001)
#define FADF_STATIC ((USHORT)0x0002)
#define FADF_EMBEDDED ((USHORT)0x0004)
#define FADF_FIXEDSIZE ((USHORT)0x0010)
#define FADF_RECORD ((USHORT)0x0020)
#define FADF_HAVEIID ((USHORT)0x0040)
#define FADF_HAVEVARTYPE ((USHORT)0x0080)
#define FADF_BSTR ((USHORT)0x0100)
#define FADF_UNKNOWN ((USHORT)0x0200)
#define FADF_DISPATCH ((USHORT)0x0400)
#define FADF_VARIANT ((USHORT)0x0800)

typedef struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
} SAFEARRAYBOUND;

// rgsabound holds cDims bounds (the descriptor is allocated with room for
// them) in reverse order: rgsabound[0] is the last dimension, and
// SafeArrayGetLBound(psa, nDim) reads rgsabound[cDims - nDim].
typedef struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];
} SAFEARRAY;

// The union and the record pair have no names, as on Windows: C99 reads them
// as the compiler's extension (C11 and C++ have them).
#ifdef __GNUC__
#define KESTRUNE_NAMELESS __extension__
#else
#define KESTRUNE_NAMELESS
#endif

typedef struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  KESTRUNE_NAMELESS union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    float fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    HRESULT scode;
    double date;
    char cVal;
    USHORT uiVal;
    ULONG ulVal;
    ULONGLONG ullVal;
    INT intVal;
    UINT uintVal;
    BSTR bstrVal;
    SAFEARRAY* parray;
    SAFEARRAY** pparray;
    BSTR* pbstrVal;
    void* byref;
    KESTRUNE_NAMELESS struct {  // gives the union the size it has on Windows (BRECORD)
      void* pvRecord;
      void* pRecInfo;
    };
  };
} VARIANT;

#ifdef __cplusplus
static_assert(sizeof(SAFEARRAYBOUND) == 8, "SAFEARRAYBOUND layout");
static_assert(offsetof(SAFEARRAY, pvData) == (sizeof(void*) == 8 ? 16 : 12), "SAFEARRAY layout");
static_assert(offsetof(SAFEARRAY, rgsabound) == offsetof(SAFEARRAY, pvData) + sizeof(void*), "SAFEARRAY layout");
static_assert(sizeof(VARIANT) == 8 + 2 * sizeof(void*), "VARIANT layout");
#endif

// The functions have C linkage and the Windows names, as libkestrune64.so
// exports them.
#ifdef __cplusplus
extern "C" {
#endif

// BSTR: UTF-16 code units after a 32-bit byte-length prefix, NUL-terminated.
// SysAllocString(null) gives null; SysAllocStringLen(null, n) gives n
// uninitialised code units and the terminating NUL. A null BSTR has length 0
// and freeing it does nothing.
BSTR SysAllocString(const OLECHAR* psz);
BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui);
UINT SysStringLen(BSTR bstr);
UINT SysStringByteLen(BSTR bstr);
void SysFreeString(BSTR bstr);

// Sets vt to VT_EMPTY and nothing else.
void VariantInit(VARIANT* pvarg);
// Frees a held BSTR or SAFEARRAY (not by reference) and sets VT_EMPTY. A
// locked array gives DISP_E_ARRAYISLOCKED, an invalid type
// DISP_E_BADVARTYPE; either leaves the VARIANT as it was.
HRESULT VariantClear(VARIANT* pvarg);

// Element types: VT_I1, VT_UI1, VT_I2, VT_UI2, VT_BOOL, VT_I4, VT_UI4, VT_INT,
// VT_UINT, VT_R4, VT_ERROR, VT_I8, VT_UI8, VT_R8, VT_CY, VT_DATE and VT_BSTR;
// data is zero-filled. Creation fails (null) for other types, no or more
// than 65535 dimensions, or more than 0xFFFFFFFF bytes of data.

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
HRESULT SafeArrayLock(SAFEARRAY* psa);
HRESULT SafeArrayUnlock(SAFEARRAY* psa);
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound);
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);
UINT SafeArrayGetDim(SAFEARRAY* psa);
UINT SafeArrayGetElemsize(SAFEARRAY* psa);
HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt);
// Changes the last dimension (rgsabound[0]): its lower bound and count.
HRESULT SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* psaboundNew);

// Alloc(0) gives a valid block; Realloc(null, cb) allocates, Realloc(pv, 0)
// frees and gives null.
void* CoTaskMemAlloc(SIZE_T cb);
void* CoTaskMemRealloc(void* pv, SIZE_T cb);
void CoTaskMemFree(void* pv);

#ifdef __cplusplus
}  // extern "C"
#endif
