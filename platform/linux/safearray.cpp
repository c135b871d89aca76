// SAFEARRAY: a descriptor with cDims bounds (stored last dimension first) and
// a separate, zero-filled data block, both from the task allocator. As on
// Windows the element type sits in a hidden field just before the
// descriptor (FADF_HAVEVARTYPE).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/automation.h"
#include "platform/large_block.h"

namespace {

// Room before the descriptor; its last 4 bytes hold the VARTYPE.
constexpr std::size_t kHidden = 16;
constexpr std::uint64_t kMaxDataBytes = UINT32_MAX;
// SafeArrayLock refuses to go beyond this count.
constexpr ULONG kMaxLocks = 0xFFFF;

ULONG ElementSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1:
    case VT_UI1: return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR: return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE: return 8;
    case VT_BSTR: return sizeof(BSTR);
    default: return 0;  // not an element type of ours
  }
}

// Elements over all dimensions times the element size, into *bytes; false
// when that exceeds kMaxDataBytes.
bool DataBytes(const SAFEARRAY* psa, std::uint64_t* bytes) {
  // An empty dimension makes the size 0 even where the other counts alone would exceed the limit,
  // so it is looked for before multiplying.
  for (USHORT i = 0; i < psa->cDims; ++i) {
    if (psa->rgsabound[i].cElements == 0) {
      *bytes = 0;
      return true;
    }
  }
  std::uint64_t total = psa->cbElements;
  for (USHORT i = 0; i < psa->cDims; ++i) {
    total *= psa->rgsabound[i].cElements;  // both factors <= 2^32: no wrap
    // Testing after each factor keeps total within 32 bits for the next multiplication.
    if (total > kMaxDataBytes) return false;
  }
  *bytes = total;
  return true;
}

// Start of the block that Create allocated, which is the address to free. It holds only for
// descriptors made by Create.
unsigned char* HiddenOf(SAFEARRAY* psa) { return reinterpret_cast<unsigned char*>(psa) - kHidden; }

bool OwnsData(const SAFEARRAY* psa) { return (psa->fFeatures & (FADF_STATIC | FADF_AUTO | FADF_EMBEDDED)) == 0; }

// Frees the BSTR elements from cell first up to cell end.
void FreeBstrCells(SAFEARRAY* psa, std::uint64_t first, std::uint64_t end) {
  if ((psa->fFeatures & FADF_BSTR) == 0 || psa->pvData == nullptr) return;
  BSTR* cells = static_cast<BSTR*>(psa->pvData);
  for (std::uint64_t i = first; i < end; ++i) {
    SysFreeString(cells[i]);
    cells[i] = nullptr;
  }
}

// A large block comes zeroed from fresh pages, which calloc does not write
// again: the array's bytes are then touched once, by whoever fills them.
void* AllocZeroed(std::uint64_t bytes) {
  const auto size = static_cast<std::size_t>(bytes);
  if (size >= kestrune::platform::kLargeBlock) {
    void* block = std::calloc(1, size);
    kestrune::platform::PreferHugePages(block, size);
    return block;
  }
  void* block = CoTaskMemAlloc(static_cast<SIZE_T>(bytes));
  if (block != nullptr) std::memset(block, 0, size);
  return block;
}

SAFEARRAY* Create(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound) {
  if (rgsabound == nullptr || cDims == 0 || cDims > 0xFFFF) return nullptr;
  const ULONG cbElements = ElementSize(vt);
  if (cbElements == 0) return nullptr;

  // On x64 two dimensions take 24 + 2 * 8 = 40 bytes, and kHidden comes on top.
  const std::size_t descriptorBytes = offsetof(SAFEARRAY, rgsabound) + cDims * sizeof(SAFEARRAYBOUND);
  auto* block = static_cast<unsigned char*>(AllocZeroed(kHidden + descriptorBytes));
  if (block == nullptr) return nullptr;
  auto* psa = reinterpret_cast<SAFEARRAY*>(block + kHidden);
  // The type lands at offset 12 of the 16 hidden bytes, where SafeArrayGetVartype reads it back.
  std::memcpy(block + kHidden - sizeof(DWORD), &vt, sizeof(vt));
  psa->cDims = static_cast<USHORT>(cDims);
  psa->fFeatures = FADF_HAVEVARTYPE | (vt == VT_BSTR ? FADF_BSTR : 0);
  psa->cbElements = cbElements;
  // The caller lists the first dimension first, so bounds {A, B} are stored as {B, A}.
  for (UINT i = 0; i < cDims; ++i) psa->rgsabound[i] = rgsabound[cDims - 1 - i];

  std::uint64_t bytes = 0;
  // DataBytes needs the bounds and cbElements, so it runs once the descriptor is filled in. If the
  // size is too large or the allocation fails, only the descriptor block exists and is freed.
  if (!DataBytes(psa, &bytes) || (psa->pvData = AllocZeroed(bytes)) == nullptr) {
    CoTaskMemFree(block);
    return nullptr;
  }
  return psa;
}

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound) { return Create(vt, cDims, rgsabound); }

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
  const SAFEARRAYBOUND bound{cElements, lLbound};
  return Create(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
  if (psa == nullptr) return S_OK;
  // Tested before anything is freed, so a refused call leaves the array whole.
  if (psa->cLocks > 0) return DISP_E_ARRAYISLOCKED;
  std::uint64_t bytes = 0;
  // The strings go first, since their pointers live in the data block freed next. The cbElements
  // test guards the division.
  if (psa->cbElements != 0 && DataBytes(psa, &bytes)) FreeBstrCells(psa, 0, bytes / psa->cbElements);
  if (OwnsData(psa)) CoTaskMemFree(psa->pvData);
  psa->pvData = nullptr;
  CoTaskMemFree(HiddenOf(psa));
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa) {
  if (psa == nullptr) return E_INVALIDARG;
  if (psa->cLocks >= kMaxLocks) return E_UNEXPECTED;
  // The count is a plain field, so threads that share an array must take turns.
  ++psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
  if (psa == nullptr) return E_INVALIDARG;
  if (psa->cLocks == 0) return E_UNEXPECTED;
  --psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
  if (psa == nullptr || ppvData == nullptr) return E_INVALIDARG;
  // Success holds a lock until SafeArrayUnaccessData; until then the array can be neither
  // destroyed nor resized.
  const HRESULT hr = SafeArrayLock(psa);
  *ppvData = SUCCEEDED(hr) ? psa->pvData : nullptr;
  return hr;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
  if (psa == nullptr || plLbound == nullptr) return E_INVALIDARG;
  // Dimensions count from 1. With three of them, nDim 1 reads rgsabound[2] and nDim 3 reads
  // rgsabound[0].
  if (nDim == 0 || nDim > psa->cDims) return DISP_E_BADINDEX;
  *plLbound = psa->rgsabound[psa->cDims - nDim].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
  if (psa == nullptr || plUbound == nullptr) return E_INVALIDARG;
  if (nDim == 0 || nDim > psa->cDims) return DISP_E_BADINDEX;
  // Lower bound 1 with 5 elements gives 5; lower bound 0 with no elements gives -1.
  const SAFEARRAYBOUND& bound = psa->rgsabound[psa->cDims - nDim];
  // Lower bound + count - 1 in 32 bits, wrapping as on Windows.
  *plUbound = static_cast<LONG>(static_cast<ULONG>(bound.lLbound) + bound.cElements - 1u);
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa == nullptr ? 0 : psa->cDims; }

UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa == nullptr ? 0 : psa->cbElements; }

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt) {
  if (psa == nullptr || pvt == nullptr) return E_INVALIDARG;
  if ((psa->fFeatures & FADF_HAVEVARTYPE) != 0) {
    std::memcpy(pvt, HiddenOf(psa) + kHidden - sizeof(DWORD), sizeof(*pvt));
    return S_OK;
  }
  // Without a stored type, the BSTR flag alone still identifies the elements.
  if ((psa->fFeatures & FADF_BSTR) != 0) {
    *pvt = VT_BSTR;
    return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* psaboundNew) {
  if (psa == nullptr || psaboundNew == nullptr || psa->cDims == 0 || psa->cbElements == 0 ||
      (psa->fFeatures & FADF_FIXEDSIZE) != 0 || !OwnsData(psa)) {
    return E_INVALIDARG;
  }
  if (psa->cLocks > 0) return DISP_E_ARRAYISLOCKED;

  std::uint64_t oldBytes = 0, newBytes = 0;
  if (!DataBytes(psa, &oldBytes)) return E_UNEXPECTED;
  const SAFEARRAYBOUND oldBound = psa->rgsabound[0];
  // The new count is put in place only so that DataBytes can measure it, then the old bound
  // returns. A failure from here on thus leaves the array unchanged.
  psa->rgsabound[0].cElements = psaboundNew->cElements;
  const bool fits = DataBytes(psa, &newBytes);
  psa->rgsabound[0] = oldBound;
  if (!fits) return E_OUTOFMEMORY;

  // The last dimension varies slowest: the cells kept are the first ones.
  // Shrinking keeps the block where it is; growing moves it to a larger one.
  if (newBytes <= oldBytes) {
    // With 3 by 4 BSTRs on x64, cutting the last dimension to 2 takes 96 bytes to 48 and frees
    // cells 6 to 11.
    FreeBstrCells(psa, newBytes / psa->cbElements, oldBytes / psa->cbElements);
  } else {
    // Allocated before the old block is released, so running out of memory loses nothing. Cells
    // past the copied part stay zero, which for BSTRs means null.
    void* data = AllocZeroed(newBytes);
    if (data == nullptr) return E_OUTOFMEMORY;
    if (oldBytes != 0) std::memcpy(data, psa->pvData, static_cast<std::size_t>(oldBytes));
    CoTaskMemFree(psa->pvData);
    psa->pvData = data;
  }
  // Set last, once the data matches the new bounds; this also applies the new lower bound.
  psa->rgsabound[0] = *psaboundNew;
  return S_OK;
}
