// The OLE Automation semantics that the core relies on. On Linux these test
// our stand-ins in platform/linux; the Windows build runs the same assertions
// against the real oleaut32/ole32 (Wine's, in CI), so each of them states
// what the platform does, not what our stand-in happens to do. The few that
// only hold for the stand-ins are marked as such and built on Linux only.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/automation.h"

namespace {

// The 32-bit prefix just before a BSTR's first code unit.
std::uint32_t PrefixOf(BSTR bstr) {
  std::uint32_t prefix;
  std::memcpy(&prefix, reinterpret_cast<const unsigned char*>(bstr) - sizeof(prefix), sizeof(prefix));
  return prefix;
}

// The bounds of dimension dim as (lower, upper).
std::pair<LONG, LONG> BoundsOf(SAFEARRAY* psa, UINT dim) {
  LONG lower = 12345, upper = 12345;
  EXPECT_EQ(SafeArrayGetLBound(psa, dim, &lower), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(psa, dim, &upper), S_OK);
  return {lower, upper};
}

// ---- BSTR ----

TEST(Bstr, AllocStringCopiesUpToTheNulAndKeepsTheByteLengthInThePrefix) {
  BSTR bstr = SysAllocString(OLESTR("abc"));
  ASSERT_NE(bstr, nullptr);
  EXPECT_EQ(SysStringLen(bstr), 3u);
  EXPECT_EQ(SysStringByteLen(bstr), 6u);
  EXPECT_EQ(PrefixOf(bstr), 6u);
  EXPECT_EQ(bstr[0], OLECHAR('a'));
  EXPECT_EQ(bstr[2], OLECHAR('c'));
  EXPECT_EQ(bstr[3], OLECHAR(0));
  SysFreeString(bstr);
}

TEST(Bstr, CodeUnitsAreSixteenBits) {
  static_assert(sizeof(OLECHAR) == 2, "BSTR holds UTF-16 code units on every target");
  // U+1F600 is a surrogate pair: two code units.
  const OLECHAR smile[] = {0xD83D, 0xDE00, 0};
  BSTR bstr = SysAllocString(smile);
  ASSERT_NE(bstr, nullptr);
  EXPECT_EQ(SysStringLen(bstr), 2u);
  EXPECT_EQ(SysStringByteLen(bstr), 4u);
  EXPECT_EQ(bstr[0], OLECHAR(0xD83D));
  EXPECT_EQ(bstr[1], OLECHAR(0xDE00));
  SysFreeString(bstr);
}

TEST(Bstr, AllocStringOfNullIsNullAndOfEmptyIsAnEmptyString) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  BSTR empty = SysAllocString(OLESTR(""));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  EXPECT_EQ(empty[0], OLECHAR(0));
  SysFreeString(empty);
}

TEST(Bstr, AllocStringLenTakesExactlyThatManyUnitsEmbeddedNulsIncluded) {
  BSTR prefix = SysAllocStringLen(OLESTR("abcdef"), 3);
  ASSERT_NE(prefix, nullptr);
  EXPECT_EQ(SysStringLen(prefix), 3u);
  EXPECT_EQ(prefix[2], OLECHAR('c'));
  EXPECT_EQ(prefix[3], OLECHAR(0));
  SysFreeString(prefix);

  const OLECHAR withNul[] = {'a', 0, 'b'};
  BSTR bstr = SysAllocStringLen(withNul, 3);
  ASSERT_NE(bstr, nullptr);
  EXPECT_EQ(SysStringLen(bstr), 3u);
  EXPECT_EQ(bstr[1], OLECHAR(0));
  EXPECT_EQ(bstr[2], OLECHAR('b'));
  EXPECT_EQ(bstr[3], OLECHAR(0));
  SysFreeString(bstr);

  BSTR none = SysAllocStringLen(OLESTR("abc"), 0);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(SysStringLen(none), 0u);
  EXPECT_EQ(none[0], OLECHAR(0));
  SysFreeString(none);
}

TEST(Bstr, AllocStringLenOfNullGivesWritableTerminatedStorage) {
  BSTR bstr = SysAllocStringLen(nullptr, 5);
  ASSERT_NE(bstr, nullptr);
  EXPECT_EQ(SysStringLen(bstr), 5u);
  EXPECT_EQ(bstr[5], OLECHAR(0));
  // The contents are unspecified: write before reading.
  for (int i = 0; i < 5; ++i) bstr[i] = OLECHAR('v' + i);
  EXPECT_EQ(bstr[4], OLECHAR('z'));
  SysFreeString(bstr);

  BSTR empty = SysAllocStringLen(nullptr, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  EXPECT_EQ(empty[0], OLECHAR(0));
  SysFreeString(empty);
}

TEST(Bstr, NullBstrHasLengthZeroAndFreeingItDoesNothing) {
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  SysFreeString(nullptr);
}

TEST(Bstr, LengthWhoseByteCountOverflowsGivesNull) {
  EXPECT_EQ(SysAllocStringLen(nullptr, 0xFFFFFFFFu), nullptr);
  EXPECT_EQ(SysAllocStringLen(nullptr, 0x80000000u), nullptr);
  EXPECT_EQ(SysAllocStringLen(nullptr, 0x7FFFFFFFu), nullptr);
}

// ---- Task allocator ----

TEST(TaskAllocator, AllocOfZeroGivesAValidBlock) {
  void* block = CoTaskMemAlloc(0);
  EXPECT_NE(block, nullptr);
  CoTaskMemFree(block);
}

TEST(TaskAllocator, ReallocKeepsTheContentsAndNullMeansAlloc) {
  auto* block = static_cast<unsigned char*>(CoTaskMemAlloc(4));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "\x01\x02\x03\x04", 4);
  auto* bigger = static_cast<unsigned char*>(CoTaskMemRealloc(block, 4096));
  ASSERT_NE(bigger, nullptr);
  EXPECT_EQ(std::memcmp(bigger, "\x01\x02\x03\x04", 4), 0);
  bigger[4095] = 0xFF;
  CoTaskMemFree(bigger);

  void* fresh = CoTaskMemRealloc(nullptr, 16);
  EXPECT_NE(fresh, nullptr);
  CoTaskMemFree(fresh);
}

TEST(TaskAllocator, ReallocToZeroFreesTheBlock) {
  void* block = CoTaskMemAlloc(32);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(CoTaskMemRealloc(block, 0), nullptr);
}

TEST(TaskAllocator, FreeOfNullDoesNothing) { CoTaskMemFree(nullptr); }

// ---- VARIANT ----

TEST(Variant, InitSetsEmpty) {
  VARIANT v;
  v.vt = VT_I4;
  VariantInit(&v);
  EXPECT_EQ(v.vt, VT_EMPTY);
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(Variant, ClearOfANumberSetsEmpty) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = 42;
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(Variant, ClearFreesAHeldBstr) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(OLESTR("held"));
  ASSERT_NE(v.bstrVal, nullptr);
  EXPECT_EQ(VariantClear(&v), S_OK);  // the leak checkers see it freed
  EXPECT_EQ(v.vt, VT_EMPTY);

  v.vt = VT_BSTR;
  v.bstrVal = nullptr;
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(Variant, ClearDestroysAHeldArray) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_UI1;
  v.parray = SafeArrayCreateVector(VT_UI1, 0, 10);
  ASSERT_NE(v.parray, nullptr);
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(Variant, ClearDestroysABstrArrayWithItsStrings) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_BSTR;
  v.parray = SafeArrayCreateVector(VT_BSTR, 0, 2);
  ASSERT_NE(v.parray, nullptr);
  BSTR* cells = nullptr;
  ASSERT_EQ(SafeArrayAccessData(v.parray, reinterpret_cast<void**>(&cells)), S_OK);
  cells[0] = SysAllocString(OLESTR("one"));
  cells[1] = SysAllocString(OLESTR("two"));
  ASSERT_EQ(SafeArrayUnaccessData(v.parray), S_OK);
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(Variant, ClearOfAnArrayWithoutArrayIsEmpty) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_UI1;
  v.parray = nullptr;
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(Variant, ClearByReferenceFreesNothing) {
  BSTR text = SysAllocString(OLESTR("owned elsewhere"));
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 4);
  ASSERT_NE(array, nullptr);

  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BYREF | VT_BSTR;
  v.pbstrVal = &text;
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
  EXPECT_EQ(SysStringLen(text), 15u);

  v.vt = VT_BYREF | VT_ARRAY | VT_UI1;
  v.pparray = &array;
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
  EXPECT_EQ(SafeArrayGetDim(array), 1u);

  SysFreeString(text);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(Variant, ClearOfALockedArrayFailsAndKeepsTheArray) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 3);
  ASSERT_NE(array, nullptr);
  ASSERT_EQ(SafeArrayLock(array), S_OK);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_UI1;
  v.parray = array;
  EXPECT_EQ(VariantClear(&v), DISP_E_ARRAYISLOCKED);
  // The array was not destroyed: it can still be used and unlocked.
  EXPECT_EQ(SafeArrayGetDim(array), 1u);
  EXPECT_EQ(array->cLocks, 1u);
  EXPECT_EQ(SafeArrayUnlock(array), S_OK);
#if !defined(_WIN32)
  // Our stand-in also leaves the VARIANT as it was (Wine's sets VT_EMPTY).
  EXPECT_EQ(v.vt, VT_ARRAY | VT_UI1);
  EXPECT_EQ(v.parray, array);
  EXPECT_EQ(VariantClear(&v), S_OK);
#else
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
#endif
}

TEST(Variant, ClearOfAnInvalidTypeFailsAndChangesNothing) {
  VARIANT v;
  VariantInit(&v);
  v.vt = 0x0FFF;
  EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
  EXPECT_EQ(v.vt, 0x0FFF);
  v.vt = VT_ARRAY | VT_EMPTY;
  EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
  EXPECT_EQ(v.vt, VT_ARRAY | VT_EMPTY);
  v.vt = VT_VECTOR | VT_UI1;
  EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
  EXPECT_EQ(v.vt, VT_VECTOR | VT_UI1);
}

TEST(Variant, LayoutIsTheWindowsOne) {
  EXPECT_EQ(sizeof(VARIANT), 8 + 2 * sizeof(void*));
  EXPECT_EQ(offsetof(VARIANT, vt), 0u);
  VARIANT v;
  EXPECT_EQ(reinterpret_cast<char*>(&v.parray) - reinterpret_cast<char*>(&v), 8);
  EXPECT_EQ(reinterpret_cast<char*>(&v.bstrVal) - reinterpret_cast<char*>(&v), 8);
  EXPECT_EQ(sizeof(SAFEARRAYBOUND), 8u);
  EXPECT_EQ(offsetof(SAFEARRAY, cbElements), 4u);
  EXPECT_EQ(offsetof(SAFEARRAY, cLocks), 8u);
  EXPECT_EQ(offsetof(SAFEARRAY, rgsabound), offsetof(SAFEARRAY, pvData) + sizeof(void*));
}

// ---- SAFEARRAY ----

TEST(SafeArray, VectorHasOneDimensionItsBoundsAndZeroedData) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0, 3);
  ASSERT_NE(psa, nullptr);
  EXPECT_EQ(SafeArrayGetDim(psa), 1u);
  EXPECT_EQ(SafeArrayGetElemsize(psa), 1u);
  EXPECT_EQ(psa->cDims, 1u);
  EXPECT_EQ(psa->cbElements, 1u);
  EXPECT_EQ(psa->cLocks, 0u);
  EXPECT_EQ(psa->rgsabound[0].cElements, 3u);
  EXPECT_EQ(psa->rgsabound[0].lLbound, 0);
  EXPECT_EQ(BoundsOf(psa, 1), std::make_pair(LONG(0), LONG(2)));
  VARTYPE vt = VT_EMPTY;
  EXPECT_EQ(SafeArrayGetVartype(psa, &vt), S_OK);
  EXPECT_EQ(vt, VT_UI1);
  BYTE* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(psa, reinterpret_cast<void**>(&data)), S_OK);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data, psa->pvData);
  EXPECT_EQ(data[0] | data[1] | data[2], 0);
  EXPECT_EQ(SafeArrayUnaccessData(psa), S_OK);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, VectorWithALowerBound) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_I2, -3, 4);
  ASSERT_NE(psa, nullptr);
  EXPECT_EQ(BoundsOf(psa, 1), std::make_pair(LONG(-3), LONG(0)));
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, ElementSizes) {
  const std::vector<std::pair<VARTYPE, UINT>> sizes = {
      {VT_UI1, 1}, {VT_I1, 1},  {VT_I2, 2},   {VT_UI2, 2},  {VT_BOOL, 2},           {VT_I4, 4},
      {VT_UI4, 4}, {VT_INT, 4}, {VT_UINT, 4}, {VT_R4, 4},   {VT_ERROR, 4},          {VT_I8, 8},
      {VT_UI8, 8}, {VT_R8, 8},  {VT_CY, 8},   {VT_DATE, 8}, {VT_BSTR, sizeof(BSTR)}};
  for (const auto& [vt, size] : sizes) {
    SAFEARRAY* psa = SafeArrayCreateVector(vt, 0, 2);
    ASSERT_NE(psa, nullptr) << "vt " << vt;
    EXPECT_EQ(SafeArrayGetElemsize(psa), size) << "vt " << vt;
    EXPECT_EQ(psa->cbElements, size) << "vt " << vt;
    VARTYPE stored = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetVartype(psa, &stored), S_OK);
    EXPECT_EQ(stored, vt);
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
  }
}

TEST(SafeArray, TypesWithoutElementsAreRefused) {
  SAFEARRAYBOUND bound{2, 0};
  EXPECT_EQ(SafeArrayCreate(VT_EMPTY, 1, &bound), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_NULL, 1, &bound), nullptr);
  EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 2), nullptr);
}

TEST(SafeArray, CreateWithoutBoundsOrDimensionsGivesNull) {
  SAFEARRAYBOUND bound{2, 0};
  EXPECT_EQ(SafeArrayCreate(VT_UI1, 1, nullptr), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_UI1, 0, &bound), nullptr);
}

TEST(SafeArray, ZeroElementsAreAllowed) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0, 0);
  ASSERT_NE(psa, nullptr);
  EXPECT_EQ(BoundsOf(psa, 1), std::make_pair(LONG(0), LONG(-1)));
  void* data = nullptr;
  EXPECT_EQ(SafeArrayAccessData(psa, &data), S_OK);
  EXPECT_EQ(psa->cLocks, 1u);
  EXPECT_EQ(SafeArrayUnaccessData(psa), S_OK);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);

  SAFEARRAYBOUND bounds[2] = {{4, 0}, {0, 0}};
  psa = SafeArrayCreate(VT_I4, 2, bounds);
  ASSERT_NE(psa, nullptr);
  EXPECT_EQ(BoundsOf(psa, 1), std::make_pair(LONG(0), LONG(3)));
  EXPECT_EQ(BoundsOf(psa, 2), std::make_pair(LONG(0), LONG(-1)));
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, BoundsAreStoredLastDimensionFirst) {
  SAFEARRAYBOUND bounds[3] = {{3, 1}, {4, -2}, {2, 10}};
  SAFEARRAY* psa = SafeArrayCreate(VT_I4, 3, bounds);
  ASSERT_NE(psa, nullptr);
  EXPECT_EQ(SafeArrayGetDim(psa), 3u);
  EXPECT_EQ(psa->cDims, 3u);
  // Dimension n is rgsabound[cDims - n].
  EXPECT_EQ(psa->rgsabound[0].cElements, 2u);
  EXPECT_EQ(psa->rgsabound[0].lLbound, 10);
  EXPECT_EQ(psa->rgsabound[1].cElements, 4u);
  EXPECT_EQ(psa->rgsabound[1].lLbound, -2);
  EXPECT_EQ(psa->rgsabound[2].cElements, 3u);
  EXPECT_EQ(psa->rgsabound[2].lLbound, 1);
  EXPECT_EQ(BoundsOf(psa, 1), std::make_pair(LONG(1), LONG(3)));
  EXPECT_EQ(BoundsOf(psa, 2), std::make_pair(LONG(-2), LONG(1)));
  EXPECT_EQ(BoundsOf(psa, 3), std::make_pair(LONG(10), LONG(11)));
  // All 24 elements are there and writable.
  LONG* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(psa, reinterpret_cast<void**>(&data)), S_OK);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(data[i], 0);
  for (int i = 0; i < 24; ++i) data[i] = i;
  EXPECT_EQ(SafeArrayUnaccessData(psa), S_OK);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, BadDimensionGivesBadIndex) {
  SAFEARRAYBOUND bounds[2] = {{3, 0}, {4, 0}};
  SAFEARRAY* psa = SafeArrayCreate(VT_UI1, 2, bounds);
  ASSERT_NE(psa, nullptr);
  LONG bound = 77;
  EXPECT_EQ(SafeArrayGetLBound(psa, 0, &bound), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetUBound(psa, 0, &bound), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetLBound(psa, 3, &bound), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetUBound(psa, 3, &bound), DISP_E_BADINDEX);
  EXPECT_EQ(bound, 77);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, UpperBoundWrapsIn32Bits) {
  // 0x7FFFFFFF + 2 - 1 does not fit a LONG: the upper bound wraps.
  SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0x7FFFFFFF, 2);
  ASSERT_NE(psa, nullptr);
  EXPECT_EQ(BoundsOf(psa, 1), std::make_pair(LONG(0x7FFFFFFF), LONG(INT32_MIN)));
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, AccessCountsLocksAndUnaccessOfAnUnlockedArrayFails) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0, 2);
  ASSERT_NE(psa, nullptr);
  void* first = nullptr;
  void* second = nullptr;
  EXPECT_EQ(SafeArrayAccessData(psa, &first), S_OK);
  EXPECT_EQ(psa->cLocks, 1u);
  EXPECT_EQ(SafeArrayAccessData(psa, &second), S_OK);
  EXPECT_EQ(psa->cLocks, 2u);
  EXPECT_EQ(first, second);
  EXPECT_EQ(SafeArrayUnaccessData(psa), S_OK);
  EXPECT_EQ(SafeArrayUnaccessData(psa), S_OK);
  EXPECT_EQ(psa->cLocks, 0u);
  EXPECT_EQ(SafeArrayUnaccessData(psa), E_UNEXPECTED);
  EXPECT_EQ(psa->cLocks, 0u);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, LockAndUnlockCountToo) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_I4, 0, 2);
  ASSERT_NE(psa, nullptr);
  EXPECT_EQ(SafeArrayLock(psa), S_OK);
  EXPECT_EQ(SafeArrayLock(psa), S_OK);
  EXPECT_EQ(psa->cLocks, 2u);
  EXPECT_EQ(SafeArrayUnlock(psa), S_OK);
  EXPECT_EQ(SafeArrayUnlock(psa), S_OK);
  EXPECT_EQ(SafeArrayUnlock(psa), E_UNEXPECTED);
  EXPECT_EQ(psa->cLocks, 0u);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, DestroyRefusesALockedArray) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0, 2);
  ASSERT_NE(psa, nullptr);
  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(psa, &data), S_OK);
  EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(psa->cLocks, 1u);
  ASSERT_EQ(SafeArrayUnaccessData(psa), S_OK);
  ASSERT_EQ(SafeArrayLock(psa), S_OK);
  EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
  ASSERT_EQ(SafeArrayUnlock(psa), S_OK);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, DestroyOfNullSucceeds) { EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK); }

TEST(SafeArray, BstrArrayStartsWithNullStringsAndDestroyFreesThem) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 3);
  ASSERT_NE(psa, nullptr);
  EXPECT_NE(psa->fFeatures & FADF_BSTR, 0);
  BSTR* cells = nullptr;
  ASSERT_EQ(SafeArrayAccessData(psa, reinterpret_cast<void**>(&cells)), S_OK);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cells[i], nullptr);
  cells[0] = SysAllocString(OLESTR("zero"));
  cells[2] = SysAllocString(OLESTR("two"));
  ASSERT_EQ(SafeArrayUnaccessData(psa), S_OK);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);  // the leak checkers see the strings freed
}

TEST(SafeArray, NullArgumentsGiveInvalidArg) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0, 2);
  ASSERT_NE(psa, nullptr);
  void* data = nullptr;
  LONG bound = 0;
  SAFEARRAYBOUND newBound{1, 0};
  VARTYPE vt = VT_EMPTY;
  EXPECT_EQ(SafeArrayAccessData(nullptr, &data), E_INVALIDARG);
  EXPECT_EQ(SafeArrayAccessData(psa, nullptr), E_INVALIDARG);
  EXPECT_EQ(SafeArrayUnaccessData(nullptr), E_INVALIDARG);
  EXPECT_EQ(SafeArrayLock(nullptr), E_INVALIDARG);
  EXPECT_EQ(SafeArrayUnlock(nullptr), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetLBound(nullptr, 1, &bound), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetUBound(nullptr, 1, &bound), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetLBound(psa, 1, nullptr), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetUBound(psa, 1, nullptr), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetVartype(nullptr, &vt), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetVartype(psa, nullptr), E_INVALIDARG);
  EXPECT_EQ(SafeArrayRedim(nullptr, &newBound), E_INVALIDARG);
  EXPECT_EQ(SafeArrayRedim(psa, nullptr), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetDim(nullptr), 0u);
  EXPECT_EQ(SafeArrayGetElemsize(nullptr), 0u);
  EXPECT_EQ(psa->cLocks, 0u);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, RedimGrowsAndShrinksTheVectorKeepingItsData) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0, 3);
  ASSERT_NE(psa, nullptr);
  BYTE* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(psa, reinterpret_cast<void**>(&data)), S_OK);
  std::memcpy(data, "\x0A\x0B\x0C", 3);
  ASSERT_EQ(SafeArrayUnaccessData(psa), S_OK);

  SAFEARRAYBOUND longer{5, 2};
  ASSERT_EQ(SafeArrayRedim(psa, &longer), S_OK);
  EXPECT_EQ(psa->cLocks, 0u);
  EXPECT_EQ(BoundsOf(psa, 1), std::make_pair(LONG(2), LONG(6)));
  ASSERT_EQ(SafeArrayAccessData(psa, reinterpret_cast<void**>(&data)), S_OK);
  EXPECT_EQ(std::memcmp(data, "\x0A\x0B\x0C\x00\x00", 5), 0);
  ASSERT_EQ(SafeArrayUnaccessData(psa), S_OK);

  SAFEARRAYBOUND shorter{2, 0};
  ASSERT_EQ(SafeArrayRedim(psa, &shorter), S_OK);
  EXPECT_EQ(BoundsOf(psa, 1), std::make_pair(LONG(0), LONG(1)));
  ASSERT_EQ(SafeArrayAccessData(psa, reinterpret_cast<void**>(&data)), S_OK);
  EXPECT_EQ(std::memcmp(data, "\x0A\x0B", 2), 0);
  ASSERT_EQ(SafeArrayUnaccessData(psa), S_OK);

  SAFEARRAYBOUND none{0, 0};
  ASSERT_EQ(SafeArrayRedim(psa, &none), S_OK);
  EXPECT_EQ(BoundsOf(psa, 1), std::make_pair(LONG(0), LONG(-1)));
  SAFEARRAYBOUND again{4, 0};
  ASSERT_EQ(SafeArrayRedim(psa, &again), S_OK);
  ASSERT_EQ(SafeArrayAccessData(psa, reinterpret_cast<void**>(&data)), S_OK);
  EXPECT_EQ(std::memcmp(data, "\x00\x00\x00\x00", 4), 0);
  ASSERT_EQ(SafeArrayUnaccessData(psa), S_OK);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, RedimChangesTheLastDimensionOnly) {
  SAFEARRAYBOUND bounds[2] = {{2, 1}, {3, 0}};
  SAFEARRAY* psa = SafeArrayCreate(VT_UI1, 2, bounds);
  ASSERT_NE(psa, nullptr);
  BYTE* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(psa, reinterpret_cast<void**>(&data)), S_OK);
  std::memcpy(data, "\x01\x02\x03\x04\x05\x06", 6);
  ASSERT_EQ(SafeArrayUnaccessData(psa), S_OK);

  SAFEARRAYBOUND last{4, -1};
  ASSERT_EQ(SafeArrayRedim(psa, &last), S_OK);
  EXPECT_EQ(BoundsOf(psa, 1), std::make_pair(LONG(1), LONG(2)));
  EXPECT_EQ(BoundsOf(psa, 2), std::make_pair(LONG(-1), LONG(2)));
  EXPECT_EQ(psa->rgsabound[0].cElements, 4u);
  ASSERT_EQ(SafeArrayAccessData(psa, reinterpret_cast<void**>(&data)), S_OK);
  EXPECT_EQ(std::memcmp(data, "\x01\x02\x03\x04\x05\x06\x00\x00", 8), 0);
  ASSERT_EQ(SafeArrayUnaccessData(psa), S_OK);

  SAFEARRAYBOUND fewer{1, 0};
  ASSERT_EQ(SafeArrayRedim(psa, &fewer), S_OK);
  EXPECT_EQ(BoundsOf(psa, 1), std::make_pair(LONG(1), LONG(2)));
  EXPECT_EQ(BoundsOf(psa, 2), std::make_pair(LONG(0), LONG(0)));
  ASSERT_EQ(SafeArrayAccessData(psa, reinterpret_cast<void**>(&data)), S_OK);
  EXPECT_EQ(std::memcmp(data, "\x01\x02", 2), 0);
  ASSERT_EQ(SafeArrayUnaccessData(psa), S_OK);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, RedimOfABstrArrayFreesTheStringsCutOff) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 3);
  ASSERT_NE(psa, nullptr);
  BSTR* cells = nullptr;
  ASSERT_EQ(SafeArrayAccessData(psa, reinterpret_cast<void**>(&cells)), S_OK);
  for (int i = 0; i < 3; ++i) cells[i] = SysAllocString(OLESTR("cell"));
  ASSERT_EQ(SafeArrayUnaccessData(psa), S_OK);
  SAFEARRAYBOUND one{1, 0};
  ASSERT_EQ(SafeArrayRedim(psa, &one), S_OK);  // the leak checkers see two freed
  ASSERT_EQ(SafeArrayAccessData(psa, reinterpret_cast<void**>(&cells)), S_OK);
  EXPECT_EQ(SysStringLen(cells[0]), 4u);
  ASSERT_EQ(SafeArrayUnaccessData(psa), S_OK);
  SAFEARRAYBOUND two{2, 0};
  ASSERT_EQ(SafeArrayRedim(psa, &two), S_OK);
  ASSERT_EQ(SafeArrayAccessData(psa, reinterpret_cast<void**>(&cells)), S_OK);
  EXPECT_EQ(SysStringLen(cells[0]), 4u);
  EXPECT_EQ(cells[1], nullptr);
  ASSERT_EQ(SafeArrayUnaccessData(psa), S_OK);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, RedimRefusesALockedArray) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0, 3);
  ASSERT_NE(psa, nullptr);
  ASSERT_EQ(SafeArrayLock(psa), S_OK);
  SAFEARRAYBOUND longer{5, 0};
  EXPECT_EQ(SafeArrayRedim(psa, &longer), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(psa->cLocks, 1u);
  ASSERT_EQ(SafeArrayUnlock(psa), S_OK);
  EXPECT_EQ(BoundsOf(psa, 1), std::make_pair(LONG(0), LONG(2)));
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

#if !defined(_WIN32)
// Stand-in only: Wine's oleaut32 computes these sizes in 32 bits and wraps.
TEST(SafeArrayStandIn, SizesPast32BitsAreRefused) {
  SAFEARRAYBOUND square[2] = {{0x10000, 0}, {0x10000, 0}};
  EXPECT_EQ(SafeArrayCreate(VT_UI1, 2, square), nullptr);
  EXPECT_EQ(SafeArrayCreateVector(VT_I4, 0, 0x40000000), nullptr);
  SAFEARRAYBOUND huge[3] = {{0xFFFFFFFF, 0}, {0xFFFFFFFF, 0}, {0xFFFFFFFF, 0}};
  EXPECT_EQ(SafeArrayCreate(VT_I8, 3, huge), nullptr);
  // A zero dimension makes the array empty whatever the others hold.
  SAFEARRAYBOUND hollow[3] = {{0xFFFFFFFF, 0}, {0, 0}, {0xFFFFFFFF, 0}};
  SAFEARRAY* psa = SafeArrayCreate(VT_I8, 3, hollow);
  ASSERT_NE(psa, nullptr);
  SAFEARRAYBOUND tooMany{0xFFFFFFFF, 0};
  EXPECT_EQ(SafeArrayRedim(psa, &tooMany), S_OK);  // still empty: dimension 2 has none
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);

  psa = SafeArrayCreateVector(VT_I4, 0, 4);
  ASSERT_NE(psa, nullptr);
  EXPECT_EQ(SafeArrayRedim(psa, &tooMany), E_OUTOFMEMORY);
  EXPECT_EQ(BoundsOf(psa, 1), std::make_pair(LONG(0), LONG(3)));
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArrayStandIn, NullVariantGivesInvalidArg) { EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG); }
#endif

}  // namespace
