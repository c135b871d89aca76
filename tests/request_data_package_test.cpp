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

struct RequestCase {
  const char* name;
  ULONG id;
  const char* xml;  // null for a null BSTR
  const char* package;
};

const RequestCase kRequestCases[] = {
    {"WithId", 3, "<SID>7</SID>", "02 81 0F 6A 00 4B 53 5A C3 01 33 01 6A 6F C3 01 37 01 01 01 01"},
    {"WithoutId", 0, "<SID>7</SID>", "02 81 0F 6A 00 4B 53 6A 6F C3 01 37 01 01 01 01"},
    {"Empty", 0, "", "02 81 0F 6A 00 4B 53 2A 01 01"},
    {"Null", 0, nullptr, "02 81 0F 6A 00 4B 53 2A 01 01"},
    {"EmptyDataElementIsBareToken", 0, "<SID>7<Data/></SID>", "02 81 0F 6A 00 4B 53 6A 6F C3 01 37 0C 01 01 01 01"},
    {"TenDigitId", 4000000000u, "", "02 81 0F 6A 00 4B 53 5A C3 0A 34 30 30 30 30 30 30 30 30 30 01 2A 01 01"},
};

class RequestTable : public testing::TestWithParam<RequestCase> {};

TEST_P(RequestTable, GivesPackageAndSFalse) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  const RequestCase& c = GetParam();
  const UniqueBstr xml = c.xml == nullptr ? UniqueBstr() : Bstr(c.xml);
  ScopedVariant out;
  ASSERT_EQ(engine.BuildRequestDataPackage(xml.Get(), c.id, out.Get()), S_FALSE);
  EXPECT_EQ(ToHex(BytesOf(out.Ref())), ToHex(Hex(c.package)));
}

INSTANTIATE_TEST_SUITE_P(RequestData, RequestTable, testing::ValuesIn(kRequestCases), test::CaseName());

TEST(RequestDataPackage, TextThatDoesNotLoadFailsWithOutputUntouched) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  for (const char* xml : {"<SID><Data>1</Data></SID>", "<SID>7"}) {
    VARIANT out;
    out.vt = VT_I4;
    out.lVal = 77;
    EXPECT_EQ(engine.BuildRequestDataPackage(Bstr(xml).Get(), 3, &out), E_FAIL) << xml;
    EXPECT_EQ(out.vt, VT_I4);
    EXPECT_EQ(out.lVal, 77);
  }
}

TEST(RequestDataPackage, FailingStoreFails) {
  CWbxmlConverter engine(CreatePlatformDomDocument, test::FailingByteArrayStore(0));
  ScopedVariant out;
  EXPECT_EQ(engine.BuildRequestDataPackage(Bstr("<SID>7</SID>").Get(), 3, out.Get()), E_FAIL);
  EXPECT_EQ(out.Ref().vt, VT_EMPTY);
}

TEST(RequestDataPackage, ExceptionsLeaveTheBuilder) {
  auto faults = std::make_shared<test::DomFaults>();
  faults->documentFirstChildThrows = true;
  CWbxmlConverter engine(test::FaultInjectingDocuments(faults));
  ScopedVariant out;
  EXPECT_THROW(engine.BuildRequestDataPackage(Bstr("<SID>7</SID>").Get(), 3, out.Get()), _com_error);
  EXPECT_EQ(out.Ref().vt, VT_EMPTY);
}

}  // namespace
}  // namespace kestrune
