// Byte buffers in and out of byte-array VARIANTs. On Windows these
// run against real SAFEARRAYs (Wine's oleaut32 in CI).
#include "engine/byte_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/automation_holders.h"
#include "test_support.h"

namespace kestrune {
namespace {

using test::BytesOf;
using test::Data;
using test::Hex;
using test::ToHex;

// What a count that VariantToBytes must not write starts as.
constexpr std::int32_t kUnwritten = -77;

// The block carries no length of its own, so the caller's count decides how many bytes are shown.
// Assert that the block is not null first: an unwritten count of -77 would turn into a huge
// size_t.
std::string HexOf(const TaskMemBytes& bytes, std::int32_t count) {
  return ToHex(std::string_view(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(count)));
}

// A VARIANT of type vt over array, which the test keeps owning.
VARIANT Holding(SAFEARRAY* array, VARTYPE vt = VT_ARRAY | VT_UI1) {
  // A plain VARIANT has no destructor, so returning it by value frees nothing. Clearing the result
  // would destroy an array that the test still destroys itself.
  VARIANT v;
  VariantInit(&v);
  v.vt = vt;
  v.parray = array;
  return v;
}

// Copies bytes to the start of the array's data.
void Fill(SAFEARRAY* array, const ByteString& bytes) {
  SafeArrayDataAccess access(array);
  // A fatal assertion leaves only this helper, so the calling test goes on with an unfilled array.
  ASSERT_TRUE(access.Ok());
  // Nothing here compares sizes: bytes must not be longer than the array's data. Fewer are fine,
  // as with the 4 by 2 array of VT_I2, which holds 16 bytes and gets 6.
  std::memcpy(access.Data(), bytes.data(), bytes.size());
}

// Asserts that VariantToBytes gives nothing for v and leaves count alone.
void ExpectNothing(const VARIANT& v) {
  // Starting from -77 rather than 0 means that writing a zero count is caught as well.
  std::int32_t count = kUnwritten;
  TaskMemBytes bytes = VariantToBytes(v, &count);
  EXPECT_EQ(bytes, nullptr);
  EXPECT_EQ(count, kUnwritten);
}

// ---- BytesToVariant ----

TEST(BytesToVariant, ThreeBytesGiveAOneDimensionalByteArray) {
  ScopedVariant v;
  const ByteString bytes = Hex("0A 0B 0C");
  EXPECT_EQ(BytesToVariant(Data(bytes), 3, v.Get()), 1);
  // 0x2011 is VT_ARRAY (0x2000) combined with VT_UI1 (0x11), spelled out as the number that
  // callers see.
  EXPECT_EQ(v.Ref().vt, 0x2011);
  SAFEARRAY* array = v.Ref().parray;
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(SafeArrayGetDim(array), 1u);
  EXPECT_EQ(SafeArrayGetElemsize(array), 1u);
  LONG lower = -1, upper = -1;
  EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
  EXPECT_EQ(lower, 0);
  // Array bounds are inclusive, so three elements from 0 end at 0 + 3 - 1 = 2.
  EXPECT_EQ(upper, 2);
  EXPECT_EQ(array->cLocks, 0u);
  EXPECT_EQ(ToHex(BytesOf(v.Ref())), "0A 0B 0C");
  // This type is recorded with the array itself, apart from the VARIANT's vt, so the two could
  // disagree.
  VARTYPE vt = VT_EMPTY;
  EXPECT_EQ(SafeArrayGetVartype(array, &vt), S_OK);
  EXPECT_EQ(vt, VT_UI1);
}

TEST(BytesToVariant, SuccessIsSFalse) {
  ScopedVariant v;
  const ByteString bytes = Hex("01");
  // S_FALSE is 1 and passes SUCCEEDED, but a caller that compares with S_OK would take a filled
  // array for a failure.
  EXPECT_EQ(BytesToVariant(Data(bytes), 1, v.Get()), S_FALSE);
}

TEST(BytesToVariant, CountZeroGivesAnEmptyByteArrayAndZero) {
  ScopedVariant v;
  // A null source is accepted only because the count is 0; with a count of 2 it gives E_FAIL. The
  // result 0 tells an empty array from the 1 of a filled one.
  EXPECT_EQ(BytesToVariant(nullptr, 0, v.Get()), 0);
  EXPECT_EQ(v.Ref().vt, VT_ARRAY | VT_UI1);
  SAFEARRAY* array = v.Ref().parray;
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(SafeArrayGetDim(array), 1u);
  // Both start at -7 because -1 is a real answer here: no elements from 0 give an upper bound of 0
  // + 0 - 1 = -1.
  LONG lower = -7, upper = -7;
  EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, -1);
  EXPECT_EQ(array->cLocks, 0u);

  // With a readable source the count still decides, so the byte AA must not get into the array.
  ScopedVariant withBytes;
  const ByteString bytes = Hex("AA");
  EXPECT_EQ(BytesToVariant(Data(bytes), 0, withBytes.Get()), 0);
  EXPECT_EQ(withBytes.Ref().parray->rgsabound[0].cElements, 0u);
}

TEST(BytesToVariant, TheArrayIsTheVariantsToClear) {
  // A plain VARIANT instead of ScopedVariant lets the test make the VariantClear call itself and
  // check its result.
  VARIANT v;
  VariantInit(&v);
  const ByteString bytes(1000, '\x5A');
  ASSERT_EQ(BytesToVariant(Data(bytes), 1000, &v), 1);
  EXPECT_EQ(VariantClear(&v), S_OK);  // unlocked, so it can be destroyed
  EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(BytesToVariant, FormerValueIsNotReleased) {
  BSTR former = SysAllocString(OLESTR("former"));
  ASSERT_NE(former, nullptr);
  ScopedVariant v;
  // The BSTR and the array pointer share the VARIANT's union, so the call overwrites the only
  // reference v has to the string. A caller must clear or keep the old value beforehand, or it
  // leaks.
  v.Get()->vt = VT_BSTR;
  v.Get()->bstrVal = former;
  const ByteString bytes = Hex("01 02");
  EXPECT_EQ(BytesToVariant(Data(bytes), 2, v.Get()), 1);
  EXPECT_EQ(SysStringLen(former), 6u);  // still alive: ours to free
  SysFreeString(former);
  EXPECT_EQ(ToHex(BytesOf(v.Ref())), "01 02");
}

TEST(BytesToVariant, NegativeCountOrMissingBytesFailWithoutArray) {
  VARIANT v;
  VariantInit(&v);
  const ByteString bytes = Hex("01 02");
  EXPECT_EQ(BytesToVariant(Data(bytes), -1, &v), E_FAIL);
  // Failure still sets the array type, with a null array. That is a valid VARIANT, so the
  // VariantClear at the end succeeds with nothing to free.
  EXPECT_EQ(v.vt, VT_ARRAY | VT_UI1);
  EXPECT_EQ(v.parray, nullptr);
  EXPECT_EQ(BytesToVariant(Data(bytes), INT32_MIN, &v), E_FAIL);
  EXPECT_EQ(v.parray, nullptr);
  EXPECT_EQ(BytesToVariant(nullptr, 2, &v), E_FAIL);
  EXPECT_EQ(v.parray, nullptr);
  EXPECT_EQ(BytesToVariant(Data(bytes), 2, nullptr), E_FAIL);
  EXPECT_EQ(VariantClear(&v), S_OK);
}

// ---- VariantToBytes ----

TEST(VariantToBytes, ThreeByteVariantGivesItsBytesAndLeavesTheArrayUnlocked) {
  VARIANT v;
  VariantInit(&v);
  const ByteString bytes = Hex("0A 0B 0C");
  ASSERT_EQ(BytesToVariant(Data(bytes), 3, &v), 1);
  // Kept so that the test can tell that v still points to the same array after the copy, not to a
  // replacement.
  SAFEARRAY* array = v.parray;
  std::int32_t count = kUnwritten;
  TaskMemBytes copy = VariantToBytes(v, &count);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(HexOf(copy, count), "0A 0B 0C");
  // The VARIANT is not changed and its owner can destroy the array.
  EXPECT_EQ(v.vt, VT_ARRAY | VT_UI1);
  EXPECT_EQ(v.parray, array);
  EXPECT_EQ(array->cLocks, 0u);
  EXPECT_EQ(ToHex(BytesOf(v)), "0A 0B 0C");
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(VariantToBytes, TheCopyIsTheCallersOwnBlock) {
  ScopedVariant v;
  test::SetBytes(v.Get(), Hex("01 02 03 04"));
  std::int32_t count = 0;
  // After release() the holder no longer frees the block, so the test has to, with CoTaskMemFree,
  // the counterpart of the task allocator.
  BYTE* block = VariantToBytes(v.Ref(), &count).release();
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(count, 4);
  block[0] = 0xFF;  // changes the copy only
  EXPECT_EQ(ToHex(BytesOf(v.Ref())), "01 02 03 04");
  CoTaskMemFree(block);
}

TEST(VariantToBytes, LowerBoundFiveWithFourElementsGivesAllFour) {
  // The arguments are the lower bound and the element count, so the indexes run from 5 to 8. The
  // count is 8 - 5 + 1 = 4; upper bound plus one would wrongly give 9.
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 5, 4);
  ASSERT_NE(array, nullptr);
  Fill(array, Hex("11 22 33 44"));
  const VARIANT v = Holding(array);
  std::int32_t count = kUnwritten;
  TaskMemBytes copy = VariantToBytes(v, &count);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(HexOf(copy, count), "11 22 33 44");
  EXPECT_EQ(array->cLocks, 0u);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(VariantToBytes, EmptyArrayGivesNothing) {
  ScopedVariant v;
  ASSERT_EQ(BytesToVariant(nullptr, 0, v.Get()), 0);
  ExpectNothing(v.Ref());
  EXPECT_EQ(v.Ref().parray->cLocks, 0u);

  // No elements from 9 give an upper bound of 8, and 8 - 9 + 1 = 0, so an empty array is
  // recognised whatever its lower bound.
  SAFEARRAY* shifted = SafeArrayCreateVector(VT_UI1, 9, 0);
  ASSERT_NE(shifted, nullptr);
  ExpectNothing(Holding(shifted));
  EXPECT_EQ(SafeArrayDestroy(shifted), S_OK);
}

TEST(VariantToBytes, BstrNumberEmptyAndByReferenceGiveNothing) {
  UniqueBstr text = test::Bstr("abc");
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = text.Get();
  ExpectNothing(v);

  // VariantInit only marks the VARIANT as empty and frees nothing, so the BSTR stays with text.
  VariantInit(&v);
  v.vt = VT_I4;
  // In little-endian memory this number starts with 0A 0B 0C, the same bytes the array tests use,
  // yet it must not be read as a buffer.
  v.lVal = 0x0C0B0A;
  ExpectNothing(v);

  VariantInit(&v);
  v.vt = VT_UI1;
  v.bVal = 0x0A;
  ExpectNothing(v);

  VariantInit(&v);
  ExpectNothing(v);

  // The array is valid and filled, so VT_BYREF alone is the reason for getting nothing.
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 3);
  ASSERT_NE(array, nullptr);
  Fill(array, Hex("0A 0B 0C"));
  VariantInit(&v);
  v.vt = VT_BYREF | VT_ARRAY | VT_UI1;
  v.pparray = &array;
  ExpectNothing(v);
  VariantInit(&v);
  v.vt = VT_BYREF | VT_UI1;
  // Points into the array's own data, so the array may be destroyed only after this check.
  v.byref = array->pvData;
  ExpectNothing(v);
  EXPECT_EQ(array->cLocks, 0u);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(VariantToBytes, ArrayTypeWithoutArrayGivesNothing) {
  ExpectNothing(Holding(nullptr));
  // Arrays of VT_I4 are accepted when there is one, so the null pointer is what counts here, not
  // the element type.
  ExpectNothing(Holding(nullptr, VT_ARRAY | VT_I4));
}

TEST(VariantToBytes, NullCountGivesNothing) {
  ScopedVariant v;
  test::SetBytes(v.Get(), Hex("01 02"));
  // Without a place for the count the caller could not know the block's length, so no block is
  // given, even for a filled array.
  EXPECT_EQ(VariantToBytes(v.Ref(), nullptr), nullptr);
  EXPECT_EQ(v.Ref().parray->cLocks, 0u);
}

TEST(VariantToBytes, I4ArrayOfThreeGivesCountThreeAndTheFirstThreeBytes) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 3);
  ASSERT_NE(array, nullptr);
  {
    SafeArrayDataAccess access(array);
    ASSERT_TRUE(access.Ok());
    // These twelve bytes lie in memory as 01 to 0C in order. The count is in elements, 3 and not
    // 12, and that many bytes are copied, so the copy ends inside the first element.
    const std::int32_t values[3] = {0x04030201, 0x08070605, 0x0C0B0A09};
    std::memcpy(access.Data(), values, sizeof(values));
  }
  std::int32_t count = kUnwritten;
  TaskMemBytes copy = VariantToBytes(Holding(array, VT_ARRAY | VT_I4), &count);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(HexOf(copy, count), "01 02 03");  // little-endian first element
  EXPECT_EQ(array->cLocks, 0u);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(VariantToBytes, TwoDimensionalArrayTakesTheCountOfDimensionOne) {
  // Dimension 1 has 3 elements, dimension 2 has 2: six bytes held.
  SAFEARRAYBOUND bounds[2] = {{3, 0}, {2, 0}};
  // SafeArrayCreate takes the bounds from dimension 1 onwards, so bounds[0] with its 3 elements
  // decides the count, though 3 * 2 = 6 bytes are held.
  SAFEARRAY* array = SafeArrayCreate(VT_UI1, 2, bounds);
  ASSERT_NE(array, nullptr);
  Fill(array, Hex("01 02 03 04 05 06"));
  std::int32_t count = kUnwritten;
  TaskMemBytes copy = VariantToBytes(Holding(array), &count);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(HexOf(copy, count), "01 02 03");
  EXPECT_EQ(array->cLocks, 0u);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);

  // Dimension 1 with a lower bound, wider elements.
  SAFEARRAYBOUND shortBounds[2] = {{4, -1}, {2, 7}};
  // Each bound is an element count, then a lower bound. Dimension 1 runs from -1 to 2, so the
  // count is 2 - (-1) + 1 = 4, and four of the sixteen bytes held are copied.
  array = SafeArrayCreate(VT_I2, 2, shortBounds);
  ASSERT_NE(array, nullptr);
  Fill(array, Hex("10 11 12 13 14 15"));
  count = kUnwritten;
  copy = VariantToBytes(Holding(array, VT_ARRAY | VT_I2), &count);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(HexOf(copy, count), "10 11 12 13");
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(VariantToBytes, NeverReadsPastTheArraysData) {
  // Dimension 1 claims 5 elements but dimension 2 has none: no data at all.
  SAFEARRAYBOUND hollow[2] = {{5, 0}, {0, 0}};
  // The bounds of dimension 1 alone would ask for 5 bytes, while the data size is 5 * 0 * 1 = 0.
  SAFEARRAY* array = SafeArrayCreate(VT_UI1, 2, hollow);
  ASSERT_NE(array, nullptr);
  ExpectNothing(Holding(array));
  EXPECT_EQ(array->cLocks, 0u);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);

  // A descriptor whose dimension 1 counts more bytes than its data holds:
  // 4 elements of 0 bytes. Made by hand; never destroyed.
  BYTE data[4] = {1, 2, 3, 4};
  SAFEARRAY made{};
  made.cDims = 1;
  made.fFeatures = FADF_STATIC | FADF_FIXEDSIZE;
  // The size works out as 4 * 0 = 0 bytes although pvData points to four real ones, so a check for
  // a null data pointer would not be enough.
  made.cbElements = 0;
  made.pvData = data;
  made.rgsabound[0].cElements = 4;
  made.rgsabound[0].lLbound = 0;
  ExpectNothing(Holding(&made));
  EXPECT_EQ(made.cLocks, 0u);
}

TEST(VariantToBytes, NegativeOrOverflowingCountGivesNothing) {
  // 0x7FFFFFFF + 2 - 1 wraps: the upper bound is below the lower bound.
  SAFEARRAY* wrapped = SafeArrayCreateVector(VT_UI1, 0x7FFFFFFF, 2);
  ASSERT_NE(wrapped, nullptr);
  // As signed values the bounds are 2147483647 and -2147483648. Upper minus lower plus one,
  // wrapped to 32 bits, is 2 again and looks valid, so the bounds must be compared or subtracted
  // in a wider type.
  ExpectNothing(Holding(wrapped));
  EXPECT_EQ(wrapped->cLocks, 0u);
  EXPECT_EQ(SafeArrayDestroy(wrapped), S_OK);

  // Descriptors made by hand over a small buffer, whose counts do not fit a
  // signed 32-bit count (the data is never read). Never destroyed.
  BYTE data[8] = {};
  // From lower bound 0, 0x80000000 elements end at 0x7FFFFFFF, and the count is one more than
  // INT32_MAX. With 0xFFFFFFFF elements the upper bound reads as -2.
  for (const ULONG elements : {0x80000000u, 0xFFFFFFFFu}) {
    SAFEARRAY made{};
    made.cDims = 1;
    made.fFeatures = FADF_STATIC | FADF_FIXEDSIZE;
    made.cbElements = 1;
    made.pvData = data;
    made.rgsabound[0].cElements = elements;
    made.rgsabound[0].lLbound = 0;
    ExpectNothing(Holding(&made));
    EXPECT_EQ(made.cLocks, 0u);
  }
}

TEST(VariantToBytes, LockCountIsTheSameAfterwards) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 3);
  ASSERT_NE(array, nullptr);
  Fill(array, Hex("0A 0B 0C"));
  // Holding a lock beforehand tells a balanced lock and unlock from code that leaves the count at
  // zero.
  ASSERT_EQ(SafeArrayLock(array), S_OK);
  std::int32_t count = kUnwritten;
  TaskMemBytes copy = VariantToBytes(Holding(array), &count);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(array->cLocks, 1u);
  // SafeArrayDestroy refuses a locked array, so the test's own lock has to go first.
  ASSERT_EQ(SafeArrayUnlock(array), S_OK);
  EXPECT_EQ(array->cLocks, 0u);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);

  // On the paths that give nothing too.
  SAFEARRAY* empty = SafeArrayCreateVector(VT_UI1, 0, 0);
  ASSERT_NE(empty, nullptr);
  ASSERT_EQ(SafeArrayLock(empty), S_OK);
  ExpectNothing(Holding(empty));
  EXPECT_EQ(empty->cLocks, 1u);
  ASSERT_EQ(SafeArrayUnlock(empty), S_OK);
  EXPECT_EQ(SafeArrayDestroy(empty), S_OK);
}

TEST(VariantToBytes, ArrayWithoutDimensionsGivesNothing) {
  // Bounds of dimension 1 cannot be read. Made by hand; never destroyed.
  BYTE data[4] = {1, 2, 3, 4};
  SAFEARRAY made{};
  // Data pointer and element size are valid, so the lack of a dimension is the only thing that can
  // stop the copy.
  made.cDims = 0;
  made.fFeatures = FADF_STATIC | FADF_FIXEDSIZE;
  made.cbElements = 1;
  made.pvData = data;
  ExpectNothing(Holding(&made));
  EXPECT_EQ(made.cLocks, 0u);
}

// ---- Round trip ----

TEST(ByteArrayRoundTrip, SameBytesAndCount) {
  // The sizes lie around places where a narrowed count would show: 256 cut to 8 bits is 0, and
  // 65537 cut to 16 bits is 1.
  for (const std::int32_t count : {1, 2, 3, 255, 256, 4096, 65537}) {
    ByteString bytes(static_cast<std::size_t>(count), '\0');
    // The pattern starts 11, 48, 85. As 37 is odd, it takes all 256 byte values before it repeats,
    // so shifted or swapped bytes show, and zero bytes occur in the longer buffers.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    ScopedVariant v;
    ASSERT_EQ(BytesToVariant(Data(bytes), count, v.Get()), 1) << count;
    std::int32_t back = kUnwritten;
    TaskMemBytes copy = VariantToBytes(v.Ref(), &back);
    ASSERT_NE(copy, nullptr) << count;
    EXPECT_EQ(back, count);
    EXPECT_EQ(std::memcmp(copy.get(), bytes.data(), bytes.size()), 0) << count;
    EXPECT_EQ(v.Ref().parray->cLocks, 0u);
  }
}

}  // namespace
}  // namespace kestrune
