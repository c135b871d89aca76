// Kestrune.Script against IKestrune: every method gives the bytes and texts
// of the IKestrune call it runs, through its virtual table (early binding)
// and through IDispatch by name (late binding, as script hosts call it);
// numbers and bytes as scripts pass them; failures with their error object.
#include <string>
#include <vector>

#include "tests/component/win/script_support.h"

namespace kestrune::test {
namespace {

const char* const kSid = "<SID>7</SID>";
constexpr const char* kReplyWithData =
    "02 81 0F 6A 00 4B 71 75 5A C3 01 37 01 5C 6C 68 7C C3 02 35 30 01 01 01 4C C3 03 0A 0B 0C 01 01 01 01 01";

std::string PackageText(HRESULT hr, const ScopedVariant& package) {
  return FAILED(hr) ? "failed" : ValueText(package.Ref());
}

ByteString Payload(std::size_t size) {
  ByteString bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 1);
  return bytes;
}

class ScriptClass : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kestrune);
    ASSERT_TRUE(script);
    ASSERT_EQ(script->QueryInterface(IID_IDispatch, dispatch.OutVoid()), S_OK);
  }

  ComPtr<IKestrune> kestrune = NewKestruneByProgId();
  ComPtr<IKestruneScript> script = NewScript();
  ComPtr<IDispatch> dispatch;
};

// Direct, early and late: the three must agree, case by case.
struct Three {
  std::string direct, early, late;
};

void ExpectSame(const Three& results, const char* what) {
  EXPECT_NE(results.direct, "failed") << what;
  EXPECT_EQ(results.early, results.direct) << what;
  EXPECT_EQ(results.late, results.direct) << what;
}

TEST_F(ScriptClass, ConvertAndPackageMethodsGiveIKestrunesBytes) {
  const char* xml = "<Vornal><Execute><Cancel/></Execute></Vornal>";
  {
    ScopedVariant direct, early;
    Three r{PackageText(kestrune->ConvertToWBXML(Bstr(xml).Get(), direct.Get()), direct), "", ""};
    r.early = PackageText(script->ConvertToWBXML(Bstr(xml).Get(), early.Get()), early);
    r.late = LateValue(*dispatch.Get(), L"ConvertToWBXML", {Text(xml)});
    ExpectSame(r, "ConvertToWBXML");
  }
  {
    const ByteString wbxml = Hex("02 81 0F 6A 00 4B 5A C3 02 31 32 01 01");
    ScopedVariant bytes;
    SetBytes(bytes.Get(), wbxml);
    UniqueBstr direct, early;
    Three r{kestrune->ConvertToXML(bytes.Ref(), direct.Out()) == S_OK ? Ascii(direct.View()) : "failed", "", ""};
    r.early = script->ConvertToXML(bytes.Ref(), early.Out()) == S_OK ? Ascii(early.View()) : "failed";
    r.late = LateValue(*dispatch.Get(), L"ConvertToXML", {ByteArray(wbxml)});
    ExpectSame(r, "ConvertToXML");
  }
  for (const char* fragment : {"<ListDataOwners/>", "<Install><Data>xyz</Data></Install>", ""}) {
    ScopedVariant direct, early;
    Three r{PackageText(kestrune->CreateExecutePackage(Bstr(fragment).Get(), direct.Get()), direct), "", ""};
    r.early = PackageText(script->CreateExecutePackage(Bstr(fragment).Get(), early.Get()), early);
    r.late = LateValue(*dispatch.Get(), L"CreateExecutePackage", {Text(fragment)});
    ExpectSame(r, fragment);
  }
  for (const LONG id : {0, 300, 2147483647}) {
    ScopedVariant direct, early;
    Three r{PackageText(kestrune->CreateGetStatusPackage(static_cast<ULONG>(id), direct.Get()), direct), "", ""};
    r.early = PackageText(script->CreateGetStatusPackage(Long(id), early.Get()), early);
    r.late = LateValue(*dispatch.Get(), L"CreateGetStatusPackage", {Long(id)});
    ExpectSame(r, "CreateGetStatusPackage");
  }
  {
    ScopedVariant direct, early;
    Three r{PackageText(kestrune->CreateRequestDataPackage(Bstr(kSid).Get(), 3, direct.Get()), direct), "", ""};
    r.early = PackageText(script->CreateRequestDataPackage(Bstr(kSid).Get(), Long(3), early.Get()), early);
    r.late = LateValue(*dispatch.Get(), L"CreateRequestDataPackage", {Text(kSid), Long(3)});
    ExpectSame(r, "CreateRequestDataPackage");
  }
  EXPECT_EQ(kestrune->SetVersion(5), S_OK);
  EXPECT_EQ(script->SetVersion(Long(5)), S_OK);
  EXPECT_EQ(LateValue(*dispatch.Get(), L"SetVersion", {Long(5)}), "empty");
}

TEST_F(ScriptClass, OneSupplyDataCallGivesIKestrunesPackageAndRemainder) {
  const ByteString payload = Hex("AA BB CC DD EE");
  ScopedVariant rest, direct;
  SetBytes(rest.Get(), payload);
  ASSERT_EQ(kestrune->CreateSupplyDataPackage(Bstr(kSid).Get(), 3, 259, rest.Get(), direct.Get()), S_FALSE);

  ComPtr<IKestruneSupplyStep> step;
  ASSERT_EQ(script->CreateSupplyDataPackage(Bstr(kSid).Get(), Long(3), ByteArray(payload), Long(259), step.Out()),
            S_OK);
  ScopedVariant package, remainder;
  ASSERT_EQ(step->get_Package(package.Get()), S_OK);
  ASSERT_EQ(step->get_Remainder(remainder.Get()), S_OK);
  EXPECT_EQ(ValueText(package.Ref()), ValueText(direct.Ref()));
  EXPECT_EQ(ValueText(remainder.Ref()), ValueText(rest.Ref()));
  EXPECT_EQ(ValueText(remainder.Ref()), "[DD EE]");

  LateCall late;
  Invoke(*dispatch.Get(), L"CreateSupplyDataPackage", DISPATCH_METHOD,
         {Text(kSid), Long(3), ByteArray(payload), Long(259)}, late);
  ASSERT_EQ(late.hr, S_OK);
  ASSERT_EQ(late.value.Ref().vt, VT_DISPATCH);
  EXPECT_EQ(LateValue(*late.value.Ref().pdispVal, L"Package", {}, DISPATCH_PROPERTYGET), ValueText(direct.Ref()));
  EXPECT_EQ(LateValue(*late.value.Ref().pdispVal, L"Remainder", {}, DISPATCH_PROPERTYGET), "[DD EE]");
}

// The windowed packages equal those of the simple protocol on IKestrune.
TEST_F(ScriptClass, SupplyDataPackagesAreThoseOfRepeatedIKestruneCalls) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{44}, std::size_t{45}, std::size_t{1000}}) {
    SCOPED_TRACE(size);
    const ByteString payload = Payload(size);
    std::vector<std::string> direct;
    ScopedVariant rest;
    SetBytes(rest.Get(), payload);
    do {
      ScopedVariant package;
      ASSERT_EQ(kestrune->CreateSupplyDataPackage(Bstr(kSid).Get(), 3, 300, rest.Get(), package.Get()), S_FALSE);
      direct.push_back(ValueText(package.Ref()));
    } while (rest.Ref().vt != VT_EMPTY);

    ComPtr<IKestrunePackages> packages;
    ASSERT_EQ(script->SupplyDataPackages(Bstr(kSid).Get(), Long(3), ByteArray(payload), Long(300), packages.Out()),
              S_OK);
    LONG count = 0;
    ASSERT_EQ(packages->get_Count(&count), S_OK);
    std::vector<std::string> early;
    for (LONG i = 0; i < count; ++i) {
      ScopedVariant package;
      ASSERT_EQ(packages->Item(Long(i), package.Get()), S_OK);
      early.push_back(ValueText(package.Ref()));
    }
    EXPECT_EQ(early, direct);

    ComPtr<IUnknown> enumeratorUnknown;
    ASSERT_EQ(packages->get__NewEnum(enumeratorUnknown.Out()), S_OK);
    ComPtr<IEnumVARIANT> enumerator;
    ASSERT_EQ(enumeratorUnknown->QueryInterface(IID_IEnumVARIANT, enumerator.OutVoid()), S_OK);
    std::vector<std::string> enumerated;
    for (;;) {
      ScopedVariant package;
      ULONG fetched = 0;
      if (enumerator->Next(1, package.Get(), &fetched) != S_OK) break;
      enumerated.push_back(ValueText(package.Ref()));
    }
    EXPECT_EQ(enumerated, direct);
  }
}

TEST_F(ScriptClass, GetStatusGivesIKestrunesReading) {
  const ByteString reply = Hex(kReplyWithData);
  ScopedVariant bytes, directData;
  SetBytes(bytes.Get(), reply);
  ULONG id = 0, progress = 0;
  UniqueBstr directXml;
  ASSERT_EQ(kestrune->GetStatus(bytes.Ref(), &id, &progress, directXml.Out(), directData.Get()), S_OK);

  ComPtr<IKestruneStatus> status;
  ASSERT_EQ(script->GetStatus(bytes.Ref(), status.Out()), S_OK);
  ScopedVariant taskId, value, data;
  UniqueBstr xml;
  ASSERT_EQ(status->get_TaskId(taskId.Get()), S_OK);
  ASSERT_EQ(status->get_Progress(value.Get()), S_OK);
  ASSERT_EQ(status->get_Xml(xml.Out()), S_OK);
  ASSERT_EQ(status->get_Data(data.Get()), S_OK);
  EXPECT_EQ(ValueText(taskId.Ref()), std::to_string(id));
  EXPECT_EQ(ValueText(value.Ref()), std::to_string(progress));
  EXPECT_EQ(Ascii(xml.View()), Ascii(directXml.View()));
  EXPECT_EQ(ValueText(data.Ref()), ValueText(directData.Ref()));

  LateCall late;
  Invoke(*dispatch.Get(), L"GetStatus", DISPATCH_METHOD, {ByteArray(reply)}, late);
  ASSERT_EQ(late.hr, S_OK);
  IDispatch& reading = *late.value.Ref().pdispVal;
  EXPECT_EQ(LateValue(reading, L"TaskId", {}, DISPATCH_PROPERTYGET), "7");
  EXPECT_EQ(LateValue(reading, L"Progress", {}, DISPATCH_PROPERTYGET), "50");
  EXPECT_EQ(LateValue(reading, L"Xml", {}, DISPATCH_PROPERTYGET), Ascii(directXml.View()));
  EXPECT_EQ(LateValue(reading, L"Data", {}, DISPATCH_PROPERTYGET), "[0A 0B 0C]");
}

TEST_F(ScriptClass, ReplyWithoutProgressGivesNull) {
  // Vornal > Status > Task > ID 7, no Results.
  ComPtr<IKestruneStatus> status;
  ASSERT_EQ(script->GetStatus(ByteArray(Hex("02 81 0F 6A 00 4B 71 75 5A C3 01 37 01 01 01 01")), status.Out()), S_OK);
  ScopedVariant progress, data;
  ASSERT_EQ(status->get_Progress(progress.Get()), S_OK);
  EXPECT_EQ(progress.Ref().vt, VT_NULL);
  ASSERT_EQ(status->get_Data(data.Get()), S_OK);
  EXPECT_EQ(data.Ref().vt, VT_EMPTY);
}

// What scripts pass for a number: any integer or floating type, a decimal
// text, by reference; and what they get wrong.
TEST_F(ScriptClass, TaskIdsAsScriptsPassThem) {
  ScopedVariant expected;
  ASSERT_EQ(kestrune->CreateGetStatusPackage(4294967295u, expected.Get()), S_FALSE);
  VARIANT asDouble;
  VariantInit(&asDouble);
  asDouble.vt = VT_R8;
  asDouble.dblVal = 4294967295.0;
  EXPECT_EQ(LateValue(*dispatch.Get(), L"CreateGetStatusPackage", {asDouble}), ValueText(expected.Ref()));
  EXPECT_EQ(LateValue(*dispatch.Get(), L"CreateGetStatusPackage", {Text(" 4294967295 ")}), ValueText(expected.Ref()));
  VARIANT referenced = Long(300), byReference;
  VariantInit(&byReference);
  byReference.vt = VT_BYREF | VT_VARIANT;
  byReference.pvarVal = &referenced;
  ScopedVariant early;
  ASSERT_EQ(script->CreateGetStatusPackage(byReference, early.Get()), S_OK);
  EXPECT_EQ(ValueText(early.Ref()), "[02 81 0F 6A 00 4B 58 5A C3 03 33 30 30 01 01 01]");

  struct Bad {
    VARIANT value;
    const char* shown;
  };
  VARIANT half;
  VariantInit(&half);
  half.vt = VT_R8;
  half.dblVal = 1.5;
  VARIANT big = half;
  big.dblVal = 4294967296.0;
  VARIANT truth;
  VariantInit(&truth);
  truth.vt = VT_BOOL;
  truth.boolVal = VARIANT_TRUE;
  for (const Bad& bad :
       {Bad{Long(-1), "-1"}, Bad{half, "1.5"}, Bad{big, "4294967296"}, Bad{Text("12a"), "'12a'"}, Bad{truth, "True"}}) {
    LateCall call;
    Invoke(*dispatch.Get(), L"CreateRequestDataPackage", DISPATCH_METHOD, {Text(kSid), bad.value}, call);
    EXPECT_EQ(call.hr, DISP_E_EXCEPTION) << bad.shown;
    EXPECT_EQ(call.source, "Kestrune.Script");
    EXPECT_EQ(call.description, std::string("CreateRequestDataPackage failed with E_INVALIDARG (0x80070057): TaskId "
                                            "must be a whole number from 0 to 4294967295, not ") +
                                    bad.shown);
  }
}

VARIANT NumbersArray(const std::vector<VARIANT>& numbers) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(numbers.size()));
  VARIANT* elements = nullptr;
  SafeArrayAccessData(array, reinterpret_cast<void**>(&elements));
  for (std::size_t i = 0; i < numbers.size(); ++i) elements[i] = numbers[i];
  SafeArrayUnaccessData(array);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_VARIANT;
  v.parray = array;
  return v;
}

TEST_F(ScriptClass, ArraysOfNumbersAreBytesEachCheckedFrom0To255) {
  VARIANT small;
  VariantInit(&small);
  small.vt = VT_I2;
  small.iVal = 2;
  const VARIANT wbxml = NumbersArray({small, Long(129), Text("15"), Long(106), Long(0), Long(0x4B), Long(0x5A),
                                      Long(0xC3), Long(2), Long('1'), Long('2'), Long(1), Long(1)});
  EXPECT_EQ(LateValue(*dispatch.Get(), L"ConvertToXML", {wbxml}), "<Vornal><ID>12</ID></Vornal>");

  LateCall call;
  Invoke(*dispatch.Get(), L"ConvertToXML", DISPATCH_METHOD, {NumbersArray({Long(2), Long(256)})}, call);
  EXPECT_EQ(call.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(call.description,
            "ConvertToXML failed with E_INVALIDARG (0x80070057): Wbxml element 1 must be a whole "
            "number from 0 to 255, not 256");

  EXPECT_EQ(LateValue(*dispatch.Get(), L"BytesToHex", {NumbersArray({Long(10), Long(255)})}), "0A FF");
  EXPECT_EQ(LateValue(*dispatch.Get(), L"ByteCount", {NumbersArray({})}), "0");
}

TEST_F(ScriptClass, HexTextAndNumberArraysRoundTrip) {
  EXPECT_EQ(LateValue(*dispatch.Get(), L"HexToBytes", {Text(" 02 81\r\n0f6a ")}), "[02 81 0F 6A]");
  EXPECT_EQ(LateValue(*dispatch.Get(), L"BytesToHex", {ByteArray(Hex("02 81 0F"))}), "02 81 0F");
  EXPECT_EQ(LateValue(*dispatch.Get(), L"BytesToHex", {ByteArray("")}), "");
  EXPECT_EQ(LateValue(*dispatch.Get(), L"HexToBytes", {Text("0G")}),
            "failed HexToBytes failed with E_INVALIDARG (0x80070057): Hex must be pairs of hex digits, with white "
            "space only between pairs; 'G' at position 2 is not a digit of a pair");
  EXPECT_EQ(LateValue(*dispatch.Get(), L"HexToBytes", {Text("123")}),
            "failed HexToBytes failed with E_INVALIDARG (0x80070057): Hex must be pairs of hex digits; the last digit "
            "has no pair");

  LateCall numbers;
  Invoke(*dispatch.Get(), L"BytesToArray", DISPATCH_METHOD, {ByteArray(Hex("00 7F FF"))}, numbers);
  ASSERT_EQ(numbers.hr, S_OK);
  ASSERT_EQ(numbers.value.Ref().vt, VT_ARRAY | VT_VARIANT);
  EXPECT_EQ(LateValue(*dispatch.Get(), L"BytesToHex", {numbers.value.Release()}), "00 7F FF");
}

TEST_F(ScriptClass, FailuresSetTheErrorObjectTheHostReads) {
  ComPtr<ISupportErrorInfo> support;
  ASSERT_EQ(script->QueryInterface(IID_ISupportErrorInfo, support.OutVoid()), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IKestruneScript), S_OK);

  ScopedVariant package;
  EXPECT_EQ(script->CreateExecutePackage(Bstr("<Install>").Get(), package.Get()), E_FAIL);
  ComPtr<IErrorInfo> error;
  ASSERT_EQ(GetErrorInfo(0, error.Out()), S_OK);
  UniqueBstr source, description;
  ASSERT_EQ(error->GetSource(source.Out()), S_OK);
  ASSERT_EQ(error->GetDescription(description.Out()), S_OK);
  EXPECT_EQ(Ascii(source.View()), "Kestrune.Script");
  EXPECT_EQ(Ascii(description.View()),
            "CreateExecutePackage failed with E_FAIL (0x80004005): the package's text with the XML inside Execute is "
            "not well-formed XML, or it has a DOCTYPE or nests deeper than 256 levels");

  EXPECT_EQ(LateValue(*dispatch.Get(), L"GetStatus", {ByteArray("")}),
            "failed GetStatus failed with E_FAIL (0x80004005): empty input, no WBXML to read");
  EXPECT_EQ(LateValue(*dispatch.Get(), L"SupplyDataPackages", {Text(kSid), Long(3), ByteArray("x"), Long(256)}),
            "failed SupplyDataPackages failed with E_INVALIDARG (0x80070057): package 1: MaxObjSize must leave room "
            "for payload: more than 256, or 256 with no Data");
  EXPECT_EQ(LateValue(*dispatch.Get(), L"ReadFile", {Text("Z:\\nonexistent\\file.wbxml")}),
            "failed ReadFile failed with E_FAIL (0x80004005): Z:\\nonexistent\\file.wbxml: cannot open: No such file "
            "or directory");
}

TEST_F(ScriptClass, ItemOutsideTheCollectionIsABadIndex) {
  ComPtr<IKestrunePackages> packages;
  ASSERT_EQ(script->SupplyDataPackages(Bstr(kSid).Get(), Long(3), ByteArray("abc"), Long(300), packages.Out()), S_OK);
  ScopedVariant package;
  EXPECT_EQ(packages->Item(Long(1), package.Get()), DISP_E_BADINDEX);
  ComPtr<IErrorInfo> error;
  ASSERT_EQ(GetErrorInfo(0, error.Out()), S_OK);
  UniqueBstr description;
  ASSERT_EQ(error->GetDescription(description.Out()), S_OK);
  EXPECT_EQ(Ascii(description.View()),
            "Item failed with DISP_E_BADINDEX (0x8002000B): Index must be from 0 to Count - 1 (1 packages), not 1");
}

// The file helpers: what a script writes it reads back, and a failed
// write leaves nothing behind.
TEST_F(ScriptClass, FilesHoldTheBytesWritten) {
  wchar_t folder[MAX_PATH];
  ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
  const std::wstring path = std::wstring(folder) + L"kestrune_script_test.wbxml";
  VARIANT pathArgument;
  VariantInit(&pathArgument);
  pathArgument.vt = VT_BSTR;
  pathArgument.bstrVal = SysAllocString(path.c_str());
  VARIANT pathAgain = pathArgument;
  pathAgain.bstrVal = SysAllocString(path.c_str());
  EXPECT_EQ(LateValue(*dispatch.Get(), L"WriteFile", {pathArgument, ByteArray(Hex("02 81 0F 6A 00"))}), "empty");
  EXPECT_EQ(LateValue(*dispatch.Get(), L"ReadFile", {pathAgain}), "[02 81 0F 6A 00]");
  DeleteFileW(path.c_str());

  const std::wstring inMissingFolder = std::wstring(folder) + L"no_such_folder\\x.wbxml";
  ScopedVariant bytes;
  SetBytes(bytes.Get(), "x");
  EXPECT_EQ(script->WriteFile(UniqueBstr::Copy(inMissingFolder).Get(), bytes.Ref()), E_FAIL);
  EXPECT_EQ(GetFileAttributesW((std::wstring(folder) + L"no_such_folder").c_str()), INVALID_FILE_ATTRIBUTES);
}

// The same class factory code as IKestrune's: aggregation gives the inner
// unknown, and a new object holds the module until its last release.
TEST(ScriptClassFactory, AggregatesAndHoldsTheModule) {
  CountingOuterUnknown outer;
  ComPtr<IUnknown> inner;
  ASSERT_EQ(CoCreateInstance(CLSID_KestruneScript, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, inner.OutVoid()), S_OK);
  ComPtr<IKestruneScript> script;
  ASSERT_EQ(inner->QueryInterface(IID_IKestruneScript, script.OutVoid()), S_OK);
  ScopedVariant package;
  EXPECT_EQ(script->CreateGetStatusPackage(Long(0), package.Get()), S_OK);
  EXPECT_EQ(ValueText(package.Ref()), "[02 81 0F 6A 00 4B 58 05 01 01]");
  script.Reset();
  ComPtr<IKestruneScript> refused;
  EXPECT_EQ(
      CoCreateInstance(CLSID_KestruneScript, &outer, CLSCTX_INPROC_SERVER, IID_IKestruneScript, refused.OutVoid()),
      CLASS_E_NOAGGREGATION);
}

TEST_F(ScriptClass, TheClassForCompiledClientsStillOffersNoDispatch) {
  ComPtr<IDispatch> none;
  EXPECT_EQ(kestrune->QueryInterface(IID_IDispatch, none.OutVoid()), E_NOINTERFACE);
  EXPECT_FALSE(none);
  CLSID versioned, independent;
  ASSERT_EQ(CLSIDFromProgID(L"Kestrune.Script.1", &versioned), S_OK);
  ASSERT_EQ(CLSIDFromProgID(L"Kestrune.Script", &independent), S_OK);
  EXPECT_TRUE(IsEqualGUID(versioned, CLSID_KestruneScript));
  EXPECT_TRUE(IsEqualGUID(independent, CLSID_KestruneScript));
}

}  // namespace
}  // namespace kestrune::test
