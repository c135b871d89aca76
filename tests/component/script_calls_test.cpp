// The script class's work on both targets: numbers and bytes as scripts
// pass them, hex text, whole files, and ScriptCalls over IKestrune with the
// reasons its failures give.
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "component/com_object.h"
#include "component/kestrune_object.h"
#include "component/script/script_bytes.h"
#include "component/script/script_calls.h"
#include "component/script/script_error.h"
#include "component/script/script_files.h"
#include "component/script/script_hex.h"
#include "component/script/script_numbers.h"
#include "engine/utf8.h"
#include "tests/test_support.h"

namespace kestrune::test {
namespace {

// Feeds the script layer hand-built VARIANTs, as a script host would pass them, and compares what
// comes back. ReasonOf turns a thrown ScriptError into one string, so that a result code and its
// wording are checked together. Number conversion runs from a table of cases, where a text case
// hands its BSTR to the VARIANT and the test body frees it. The supply test takes packages built
// step by step through IKestrune as the expected answer, and the status tests go through Read,
// which keeps the task id and the progress.
VARIANT Of(VARTYPE vt) {
  VARIANT v;
  VariantInit(&v);
  v.vt = vt;
  return v;
}
VARIANT Long(LONG value) {
  VARIANT v = Of(VT_I4);
  v.lVal = value;
  return v;
}
VARIANT Double(double value) {
  VARIANT v = Of(VT_R8);
  v.dblVal = value;
  return v;
}

// The reason a ScriptError gives, or "no error".
template <class Work>
std::string ReasonOf(Work&& work) {
  // Other exception types are not caught here, so GoogleTest reports them as a failure of the
  // test. The return value of work is dropped; a caller that needs it stores it through a capture.
  try {
    work();
  } catch (const ScriptError& error) {
    return DescribeResult(error.Error()) + ": " + error.Reason();
  }
  return "no error";
}

struct NumberCase {
  const char* name;
  VARIANT (*make)();
  std::string expected;  // the value, or the error's reason
};

// Must stay above kNumberCases: both are built at start-up in the order they are written, and the
// table appends the refused value to this text, as in the range text followed by -1.
const std::string kIdRange = "E_INVALIDARG (0x80070057): TaskId must be a whole number from 0 to 4294967295, not ";

const std::vector<NumberCase> kNumberCases = {
    {"Integer",
     [] {
       VARIANT v = Of(VT_I2);
       v.iVal = 300;
       return v;
     },
     "300"},
    {"Byte",
     [] {
       VARIANT v = Of(VT_UI1);
       v.bVal = 255;
       return v;
     },
     "255"},
    {"Long", [] { return Long(2147483647); }, "2147483647"},
    {"WholeDouble", [] { return Double(4294967295.0); }, "4294967295"},
    {"DecimalText",
     [] {
       VARIANT v = Of(VT_BSTR);
       // Release gives up the string to the VARIANT, and VariantClear in the test frees it. The
       // space in front and the tab behind are accepted around the digits, so the result is 42.
       v.bstrVal = Bstr(" 42\t").Release();
       return v;
     },
     "42"},
    {"PlusSignedText",
     [] {
       VARIANT v = Of(VT_BSTR);
       v.bstrVal = Bstr("+7").Release();
       return v;
     },
     "7"},
    {"Negative", [] { return Long(-1); }, kIdRange + "-1"},
    {"Fraction", [] { return Double(1.5); }, kIdRange + "1.5"},
    {"TooLarge", [] { return Double(4294967296.0); }, kIdRange + "4294967296"},
    {"Huge", [] { return Double(1e300); }, kIdRange + "1e+300"},
    {"NotANumber", [] { return Double(std::numeric_limits<double>::quiet_NaN()); }, kIdRange + "NaN"},
    {"Infinite", [] { return Double(-std::numeric_limits<double>::infinity()); }, kIdRange + "-Infinity"},
    {"TextWithLetters",
     [] {
       VARIANT v = Of(VT_BSTR);
       v.bstrVal = Bstr("12a").Release();
       return v;
     },
     kIdRange + "'12a'"},
    {"EmptyText",
     [] {
       VARIANT v = Of(VT_BSTR);
       v.bstrVal = Bstr("").Release();
       return v;
     },
     kIdRange + "''"},
    {"Boolean",
     [] {
       VARIANT v = Of(VT_BOOL);
       // -1 is VARIANT_TRUE. A boolean is refused instead of being counted as a number, and the
       // reason shows it as True.
       v.boolVal = -1;
       return v;
     },
     kIdRange + "True"},
    {"Empty", [] { return Of(VT_EMPTY); }, kIdRange + "an empty value"},
    {"Null", [] { return Of(VT_NULL); }, kIdRange + "Null"},
};

void PrintTo(const NumberCase& each, std::ostream* out) { *out << each.name; }

class ScriptNumbers : public testing::TestWithParam<NumberCase> {};

TEST_P(ScriptNumbers, TaskIdFromWhatAScriptPasses) {
  VARIANT value = GetParam().make();
  std::string got;
  // got is set when the conversion returns; on a ScriptError it stays empty and reason carries the
  // text to compare. The upper limit 4294967295 still passes, 4294967296 does not.
  const std::string reason = ReasonOf([&] { got = std::to_string(ScriptUnsigned32(value, "TaskId")); });
  EXPECT_EQ(reason == "no error" ? got : reason, GetParam().expected);
  VariantClear(&value);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptNumbers, testing::ValuesIn(kNumberCases), CaseName());

TEST(ScriptNumbersByReference, AreReadThroughTheirPointer) {
  LONG held = 12;
  VARIANT byReference = Of(VT_BYREF | VT_I4);
  byReference.byref = &held;
  EXPECT_EQ(ScriptUnsigned32(byReference, "TaskId"), 12u);
  VARIANT inner = Long(13);
  VARIANT outer = Of(VT_BYREF | VT_VARIANT);
  outer.byref = &inner;
  EXPECT_EQ(ScriptUnsigned32(outer, "TaskId"), 13u);
  VARIANT dangling = Of(VT_BYREF | VT_I4);
  dangling.byref = nullptr;
  EXPECT_EQ(ReasonOf([&] { ScriptUnsigned32(dangling, "TaskId"); }), kIdRange + "a null reference");
}

TEST(ScriptBytesOfScripts, ByteArraysAreTakenAsTheyAre) {
  ScopedVariant array;
  SetBytes(array.Get(), Hex("01 02 03"));
  const ScriptBytes bytes(array.Ref(), "Data");
  // The same SAFEARRAY pointer shows that a byte array is used in place, not copied, so the
  // caller's VARIANT must outlive the ScriptBytes.
  EXPECT_EQ(bytes.Variant().parray, array.Ref().parray);
  ASSERT_EQ(bytes.Size(), 3u);
  EXPECT_EQ(ToHex(ByteString(reinterpret_cast<const char*>(bytes.Data()), bytes.Size())), "01 02 03");

  // No value counts as zero bytes, whereas a lone number such as the 5 below is an error, even
  // though an array of such numbers is allowed.
  const VARIANT empty = Of(VT_EMPTY);
  EXPECT_EQ(ScriptBytes(empty, "Data").Size(), 0u);
  EXPECT_EQ(ReasonOf([] { ScriptBytes(Long(5), "Data"); }),
            "E_INVALIDARG (0x80070057): Data must be a byte array or an array of whole numbers from 0 to 255, not 5");
}

TEST(ScriptHex, BytesAndTextBothWays) {
  const ByteString bytes = Hex("00 0A FF 7F");
  EXPECT_EQ(ToUtf8(BytesToHexText(Data(bytes), bytes.size())), "00 0A FF 7F");
  EXPECT_EQ(ToUtf8(BytesToHexText(nullptr, 0)), "");
  // Pairs may touch or stand apart, in either letter case, with white space at both ends: 00, 0a,
  // Ff and 7f are read here.
  EXPECT_EQ(ToHex(HexTextToBytes(FromUtf8("\r\n000aFf 7f "))), "00 0A FF 7F");
  // Positions count from 1. After the 0 the second digit is due, so the space at position 2 is
  // refused.
  EXPECT_EQ(ReasonOf([] { HexTextToBytes(FromUtf8("0 A")); }),
            "E_INVALIDARG (0x80070057): Hex must be pairs of hex digits, with white space only between pairs; ' ' at "
            "position 2 is not a digit of a pair");
  EXPECT_EQ(ReasonOf([] { HexTextToBytes(FromUtf8("0x12")); }),
            "E_INVALIDARG (0x80070057): Hex must be pairs of hex digits, with white space only between pairs; 'x' at "
            "position 2 is not a digit of a pair");
}

TEST(ScriptFiles, WhatIsWrittenIsReadBackAndAFailedWriteLeavesNothing) {
  const std::string folder = testing::TempDir();
  const OleString path = FromUtf8(folder + "script_files_test.bin");
  const ByteString bytes = Hex("02 81 0F 6A 00");
  WriteFileBytes(path, Data(bytes), bytes.size());
  EXPECT_EQ(ToHex(ReadFileBytes(path)), "02 81 0F 6A 00");
  WriteFileBytes(path, nullptr, 0);
  EXPECT_EQ(ReadFileBytes(path), "");
  std::remove(ToUtf8(path).c_str());

  const std::string missing = folder + "no_such_folder_of_the_script_test/x.bin";
  EXPECT_EQ(ReasonOf([&] { ReadFileBytes(FromUtf8(missing)); }),
            "E_FAIL (0x80004005): " + missing + ": cannot open: No such file or directory");
  EXPECT_EQ(ReasonOf([&] { WriteFileBytes(FromUtf8(missing), Data(bytes), bytes.size()); }),
            "E_FAIL (0x80004005): " + missing + ": cannot create: No such file or directory");
  EXPECT_EQ(ReasonOf([] { ReadFileBytes(OleString()); }), "E_INVALIDARG (0x80070057): Path must name a file, not ''");
}

// SupplyDataPackages against the simple protocol on an IKestrune of its own.
TEST(ScriptCallsSupply, WindowedPackagesAreThoseOfTheSimpleProtocol) {
  const UniqueBstr sid = Bstr("<SID>7</SID>");
  // The size error tested below sets 256 bytes aside, so a limit of 456 leaves 200 for payload.
  // The sizes lie around that edge: 200 fits one package, 201 needs a second, and 1000 fills five.
  for (const std::size_t size : std::vector<std::size_t>{0, 1, 199, 200, 201, 1000}) {
    SCOPED_TRACE(size);
    ByteString payload(size, '\0');
    // The cast wraps after 255, so byte 256 is 00 again. As that period differs from 200, a
    // package cut at a wrong offset would not match.
    for (std::size_t i = 0; i < size; ++i) payload[i] = static_cast<char>(i);
    ComPtr<IKestrune> kestrune;
    ASSERT_EQ(CKestrune::CreateInstance(nullptr, IID_IKestrune, kestrune.OutVoid()), S_OK);
    std::vector<ByteString> simple;
    ScopedVariant rest;
    SetBytes(rest.Get(), payload);
    // The body runs before the test of rest, so an empty payload still yields one package.
    do {
      ScopedVariant package;
      // rest goes in as the data still to send and comes back as what is left, or VT_EMPTY at the
      // end. S_FALSE is the expected code for each package, the last included.
      ASSERT_EQ(kestrune->CreateSupplyDataPackage(sid.Get(), 3, 456, rest.Get(), package.Get()), S_FALSE);
      simple.push_back(BytesOf(package.Ref()));
    } while (rest.Ref().vt != VT_EMPTY);

    ScopedVariant data;
    SetBytes(data.Get(), payload);
    ScriptCalls calls;
    // Data comes before MaxObjSize here, the reverse of CreateSupplyDataPackage.
    EXPECT_EQ(calls.SupplyDataPackages(sid.Get(), Long(3), data.Ref(), Long(456)), simple);
  }
}

TEST(ScriptCallsSupply, FailuresSayWhichPackageAndWhy) {
  ScriptCalls calls;
  ScopedVariant data;
  SetBytes(data.Get(), "abc");
  EXPECT_EQ(ReasonOf([&] { calls.SupplyDataPackages(Bstr("<SID>7</SID>").Get(), Long(3), data.Ref(), Long(255)); }),
            "E_INVALIDARG (0x80070057): package 1: MaxObjSize must leave room for payload: more than 256, or 256 "
            "with no Data");
  EXPECT_EQ(ReasonOf([&] { calls.SupplyDataPackages(Bstr("<ID>7</ID>").Get(), Long(3), data.Ref(), Long(300)); }),
            "E_FAIL (0x80004005): package 1: the package's text with the XML inside SupplyData is not well-formed "
            "XML, or it has a DOCTYPE or nests deeper than 256 levels, or the XML has no SID element at its top, or "
            "holds a Data element with start and end tags (write <Data/>)");
}

struct IdAndProgress {
  ULONG taskId;
  std::optional<ULONG> progress;
};

IdAndProgress Read(ScriptCalls& calls, const char* replyHex) {
  ScopedVariant reply;
  SetBytes(reply.Get(), Hex(replyHex));
  StatusReading reading;
  calls.GetStatus(reply.Ref(), reading);
  return {reading.taskId, reading.progress};
}

// Progress is told apart from "none" by two calls when the first leaves the
// starting value: a reply whose value is -1 gives exactly that value.
TEST(ScriptCallsStatus, ProgressIsTheReplysValueOrNone) {
  ScriptCalls calls;
  const IdAndProgress fifty =
      Read(calls, "02 81 0F 6A 00 4B 71 75 5A C3 01 37 01 5C 6C 68 7C C3 02 35 30 01 01 01 01 01 01 01");
  EXPECT_EQ(fifty.taskId, 7u);
  EXPECT_EQ(fifty.progress, 50u);
  const IdAndProgress minusOne =
      Read(calls, "02 81 0F 6A 00 4B 71 75 5A C3 01 37 01 5C 6C 68 7C C3 02 2D 31 01 01 01 01 01 01 01");
  // -1 stored in a ULONG is 0xFFFFFFFF. The optional must hold it, while the next reply, with no
  // progress, must leave the optional empty.
  EXPECT_EQ(minusOne.progress, 0xFFFFFFFFu);
  const IdAndProgress none = Read(calls, "02 81 0F 6A 00 4B 71 75 5A C3 01 37 01 01 01 01");
  EXPECT_EQ(none.taskId, 7u);
  EXPECT_FALSE(none.progress);
  EXPECT_EQ(ReasonOf([&] { Read(calls, ""); }), "E_FAIL (0x80004005): empty input, no WBXML to read");
}

TEST(ScriptCallsDescriptions, NameTheCallTheCodeAndTheReason) {
  EXPECT_EQ(DescribeFailure("GetStatus", E_FAIL, "why"), "GetStatus failed with E_FAIL (0x80004005): why");
  // A code without a known name appears as hex alone. The cast is needed because 0x80001234
  // exceeds the largest positive HRESULT.
  EXPECT_EQ(DescribeFailure("Item", static_cast<HRESULT>(0x80001234u), "why"), "Item failed with 0x80001234: why");
}

}  // namespace
}  // namespace kestrune::test
