/*
 * Runs BuildExecutePackage and BuildGetStatusPackage and checks the HRESULT together with the
 * VARIANT they fill. Successful builds are rows of one table, run through a parameterized test
 * that compares the bytes as hex text. Failures come from bad XML, an absent document, a throwing
 * DOM, a failing store or a null output. Where there is a VARIANT to inspect, a sentinel put in it
 * beforehand must survive the call.
 */
#include <gtest/gtest.h>

#include <memory>

#include "dom_backends/platform_dom_document.h"
#include "engine/wbxml_converter.h"
#include "platform/errors.h"
#include "tests/failing_byte_array_store.h"
#include "tests/fault_injecting_dom.h"
#include "tests/test_support.h"

namespace kestrune {
namespace {

using test::Bstr;
using test::BytesOf;
using test::Hex;
using test::ToHex;

enum class Builder { kExecute, kGetStatus };

struct PackageCase {
  const char* name;
  Builder builder;
  const char* xml;  // Execute's content; null for a null BSTR
  ULONG id;         // GetStatus's task
  const char* package;
};

// Reads only the input that belongs to the chosen builder, which is why GetStatus rows carry an
// unused "" and Execute rows an unused 0.
HRESULT Build(CWbxmlConverter& engine, const PackageCase& c, VARIANT* out) {
  if (c.builder == Builder::kGetStatus) return engine.BuildGetStatusPackage(c.id, out);
  const UniqueBstr xml = c.xml == nullptr ? UniqueBstr() : Bstr(c.xml);
  return engine.BuildExecutePackage(xml.Get(), out);
}

// The id is written as decimal digits after their count: 5 gives 01 35 and 300 gives 03 33 30 30,
// while id 0 gives a shorter package without digits. A token with content is 0x40 higher than the
// bare one, as in 53 against 13 and 4C against 0C. In the filler row, xyz keeps its length of 3
// but each character becomes 01; the four 01 bytes after those close the open elements.
const PackageCase kPackageCases[] = {
    {"AllTasks", Builder::kGetStatus, "", 0, "02 81 0F 6A 00 4B 58 05 01 01"},
    {"OneTask", Builder::kGetStatus, "", 5, "02 81 0F 6A 00 4B 58 5A C3 01 35 01 01 01"},
    {"ThreeDigitId", Builder::kGetStatus, "", 300, "02 81 0F 6A 00 4B 58 5A C3 03 33 30 30 01 01 01"},
    {"NineDigitId", Builder::kGetStatus, "", 999999999,
     "02 81 0F 6A 00 4B 58 5A C3 09 39 39 39 39 39 39 39 39 39 01 01 01"},
    {"TenDigitId", Builder::kGetStatus, "", 1000000000,
     "02 81 0F 6A 00 4B 58 5A C3 0A 31 30 30 30 30 30 30 30 30 30 01 01 01"},
    {"LargestId", Builder::kGetStatus, "", 4294967295u,
     "02 81 0F 6A 00 4B 58 5A C3 0A 34 32 39 34 39 36 37 32 39 35 01 01 01"},
    {"Command", Builder::kExecute, "<ListDataOwners/>", 0, "02 81 0F 6A 00 4B 53 1E 01 01"},
    {"EmptyCommand", Builder::kExecute, "", 0, "02 81 0F 6A 00 4B 13 01"},
    {"NullCommand", Builder::kExecute, nullptr, 0, "02 81 0F 6A 00 4B 13 01"},
    {"DataContentBecomesFiller", Builder::kExecute, "<Install><Data>xyz</Data></Install>", 0,
     "02 81 0F 6A 00 4B 53 5C 4C C3 03 01 01 01 01 01 01 01"},
    {"EmptyDataIsBareToken", Builder::kExecute, "<Install><Data></Data></Install>", 0,
     "02 81 0F 6A 00 4B 53 5C 0C 01 01 01"},
};

class PackageTable : public testing::TestWithParam<PackageCase> {};

TEST_P(PackageTable, GivesPackageAndSFalse) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  ScopedVariant out;
  // S_FALSE is the expected success value, so it is compared exactly. The assertion ends the test
  // before BytesOf reads a VARIANT that a failed build did not fill.
  ASSERT_EQ(Build(engine, GetParam(), out.Get()), S_FALSE);
  EXPECT_EQ(ToHex(BytesOf(out.Ref())), ToHex(Hex(GetParam().package)));
}

INSTANTIATE_TEST_SUITE_P(ExecuteAndGetStatus, PackageTable, testing::ValuesIn(kPackageCases), test::CaseName());

// A VARIANT the builders must leave as it is.
void SetSentinel(VARIANT* variant) {
  // VT_I4 owns no memory, so the tests can keep the VARIANT as a plain local and never clear it.
  variant->vt = VT_I4;
  variant->lVal = 77;
}

// Checks the type as well as the value, because clearing a VARIANT resets vt but can leave 77 in
// place.
void ExpectSentinel(const VARIANT& variant) {
  EXPECT_EQ(variant.vt, VT_I4);
  EXPECT_EQ(variant.lVal, 77);
}

// The unclosed element makes the load fail. The second build uses the same engine and must give
// the bytes of the Command row, which shows that nothing of the failed build is left over.
TEST(ExecutePackage, MalformedCommandFailsAndLaterBuildsWork) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  VARIANT out;
  SetSentinel(&out);
  EXPECT_EQ(engine.BuildExecutePackage(Bstr("<Install>").Get(), &out), E_FAIL);
  ExpectSentinel(out);

  ScopedVariant next;
  EXPECT_EQ(engine.BuildExecutePackage(Bstr("<ListDataOwners/>").Get(), next.Get()), S_FALSE);
  EXPECT_EQ(ToHex(BytesOf(next.Ref())), ToHex(Hex("02 81 0F 6A 00 4B 53 1E 01 01")));
}

TEST(ExecutePackage, EngineWithoutDocumentFails) {
  CWbxmlConverter engine([] { return DomDocumentPtr(); });
  VARIANT out;
  SetSentinel(&out);
  EXPECT_EQ(engine.BuildExecutePackage(Bstr("<ListDataOwners/>").Get(), &out), E_FAIL);
  EXPECT_EQ(engine.BuildGetStatusPackage(5, &out), E_FAIL);
  ExpectSentinel(out);
}

// The injected _com_error carries E_FAIL, yet the builders must answer E_CAUGHT_EXCEPTION instead
// of passing that code on.
TEST(ExecutePackage, BuildersCatchDomExceptions) {
  auto faults = std::make_shared<test::DomFaults>();
  faults->documentFirstChildThrows = true;
  CWbxmlConverter engine(test::FaultInjectingDocuments(faults));
  VARIANT out;
  SetSentinel(&out);
  EXPECT_EQ(engine.BuildExecutePackage(Bstr("<ListDataOwners/>").Get(), &out), E_CAUGHT_EXCEPTION);
  EXPECT_EQ(engine.BuildGetStatusPackage(0, &out), E_CAUGHT_EXCEPTION);
  ExpectSentinel(out);
}

TEST(ExecutePackage, FailingStoreLeavesOutputUntouched) {
  // With 0 successful stores the first attempt already fails, and the count stays at 0, so the
  // second builder fails too.
  CWbxmlConverter engine(CreatePlatformDomDocument, test::FailingByteArrayStore(0));
  VARIANT out;
  SetSentinel(&out);
  EXPECT_EQ(engine.BuildExecutePackage(Bstr("<ListDataOwners/>").Get(), &out), E_FAIL);
  EXPECT_EQ(engine.BuildGetStatusPackage(0, &out), E_FAIL);
  ExpectSentinel(out);
}

TEST(ExecutePackage, NullOutputIsCaughtException) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  EXPECT_EQ(engine.BuildExecutePackage(Bstr("<ListDataOwners/>").Get(), nullptr), E_CAUGHT_EXCEPTION);
  EXPECT_EQ(engine.BuildGetStatusPackage(0, nullptr), E_CAUGHT_EXCEPTION);
}

}  // namespace
}  // namespace kestrune
