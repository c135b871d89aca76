// CKestrune's frame with an engine made to fail: no engine at all, an engine
// whose DOM runs out of memory, and outputs that are null pointers.
#include "component/com_object.h"
#include "component/kestrune_object.h"
#include "dom_backends/platform_dom_document.h"
#include "platform/automation_holders.h"
#include "platform/com_ptr.h"
#include "platform/errors.h"
#include "tests/test_support.h"

namespace kestrune::test {
namespace {

const char* const kReply = "02 81 0F 6A 00 4B 71 75 5A C3 01 37 01 5C 6C 68 7C C3 02 35 30 01 01 01 01 01 01 01";
// The same with a Data payload 0A 0B 0C inside Install.
const char* const kReplyWithData =
    "02 81 0F 6A 00 4B 71 75 5A C3 01 37 01 5C 6C 68 7C C3 02 35 30 01 01 01 4C C3 03 0A 0B 0C 01 01 01 01 01";

ComPtr<IKestrune> NewKestrune(CKestrune::EngineFactory createEngine) {
  auto* object = new CComObject<CKestrune>(createEngine);
  object->AddRef();
  return ComPtr<IKestrune>(object);
}

std::unique_ptr<CWbxmlConverter> NoEngine() { throw std::bad_alloc(); }

// Loads anything, then runs out of memory when asked for its content.
class ExhaustedDocument final : public DomDocument {
 public:
  bool LoadXml(OleStringView) override { return true; }
  DomNodePtr FirstChild() override { throw CAtlException(E_OUTOFMEMORY); }
  DomNodePtr CreateElement(OleStringView) override { throw CAtlException(E_OUTOFMEMORY); }
};

std::unique_ptr<CWbxmlConverter> EngineOutOfMemory() {
  return std::make_unique<CWbxmlConverter>([]() -> DomDocumentPtr { return std::make_unique<ExhaustedDocument>(); });
}

std::unique_ptr<CWbxmlConverter> TargetEngine() { return std::make_unique<CWbxmlConverter>(CreatePlatformDomDocument); }

// The outputs of every method, each starting out recognisable.
struct Outputs {
  Outputs() {
    SetBytes(reply.Get(), Hex(kReply));
    SetBytes(data.Get(), Hex("AA BB"));
  }
  ScopedVariant reply;
  ScopedVariant data;  // in and out for SupplyData
  ScopedVariant wbxml;
  UniqueBstr xml;
  ULONG id = 999;
  ULONG status = 999;
};

// Each engine-backed method called with a well-formed request, all outputs given.
struct EngineBackedCall {
  const char* name;
  bool parsesXml;
  HRESULT (*call)(IKestrune&, Outputs&);
};

const EngineBackedCall kEngineBackedCalls[] = {
    {"CreateExecutePackage", true,
     [](IKestrune& k, Outputs& o) { return k.CreateExecutePackage(Bstr("<ListDataOwners/>").Get(), o.wbxml.Get()); }},
    {"CreateGetStatusPackage", true,
     [](IKestrune& k, Outputs& o) { return k.CreateGetStatusPackage(5, o.wbxml.Get()); }},
    {"CreateSupplyDataPackage", true,
     [](IKestrune& k, Outputs& o) {
       return k.CreateSupplyDataPackage(Bstr("<SID>7</SID>").Get(), 3, 1024, o.data.Get(), o.wbxml.Get());
     }},
    {"CreateRequestDataPackage", true,
     [](IKestrune& k, Outputs& o) { return k.CreateRequestDataPackage(Bstr("<SID>7</SID>").Get(), 3, o.wbxml.Get()); }},
    {"GetStatus", true,
     [](IKestrune& k, Outputs& o) { return k.GetStatus(o.reply.Ref(), &o.id, &o.status, o.xml.Out(), o.wbxml.Get()); }},
    {"ConvertToXML", false, [](IKestrune& k, Outputs& o) { return k.ConvertToXML(o.reply.Ref(), o.xml.Out()); }},
    {"ConvertToWBXML", true,
     [](IKestrune& k, Outputs& o) {
       return k.ConvertToWBXML(Bstr("<Vornal><ID>1</ID></Vornal>").Get(), o.wbxml.Get());
     }},
};

void ExpectUntouched(const Outputs& outputs) {
  EXPECT_EQ(outputs.wbxml.Ref().vt, VT_EMPTY);
  EXPECT_EQ(outputs.xml.Get(), nullptr);
  EXPECT_EQ(outputs.id, 999u);
  EXPECT_EQ(outputs.status, 999u);
  EXPECT_EQ(ToHex(BytesOf(outputs.data.Ref())), "AA BB");
}

TEST(KestruneWithoutEngine, EngineBackedMethodsFailAndWriteNothing) {
  const ComPtr<IKestrune> kestrune = NewKestrune(NoEngine);
  for (const EngineBackedCall& each : kEngineBackedCalls) {
    SCOPED_TRACE(each.name);
    Outputs outputs;
    EXPECT_EQ(each.call(*kestrune.Get(), outputs), E_FAIL);
    ExpectUntouched(outputs);
  }
  EXPECT_EQ(kestrune->SetVersion(7), S_OK);
}

TEST(KestruneEngineOutOfMemory, ExceptionsBecomeCaughtExceptionNotTheirOwnCode) {
  for (const EngineBackedCall& each : kEngineBackedCalls) {
    if (!each.parsesXml) continue;
    SCOPED_TRACE(each.name);
    const ComPtr<IKestrune> kestrune = NewKestrune(EngineOutOfMemory);
    Outputs outputs;
    EXPECT_EQ(each.call(*kestrune.Get(), outputs), E_CAUGHT_EXCEPTION);
    EXPECT_EQ(outputs.wbxml.Ref().vt, VT_EMPTY);
    EXPECT_EQ(outputs.xml.Get(), nullptr);
  }
}

TEST(KestruneNullOutputs, PackageAndConversionMethodsReportCaughtException) {
  const ComPtr<IKestrune> kestrune = NewKestrune(TargetEngine);
  ScopedVariant wbxml, data, reply;
  SetBytes(data.Get(), Hex("AA BB"));
  SetBytes(reply.Get(), Hex(kReply));
  const UniqueBstr sid = Bstr("<SID>7</SID>");
  EXPECT_EQ(kestrune->CreateExecutePackage(Bstr("<ListDataOwners/>").Get(), nullptr), E_CAUGHT_EXCEPTION);
  EXPECT_EQ(kestrune->CreateGetStatusPackage(0, nullptr), E_CAUGHT_EXCEPTION);
  EXPECT_EQ(kestrune->CreateSupplyDataPackage(sid.Get(), 3, 1024, nullptr, wbxml.Get()), E_CAUGHT_EXCEPTION);
  EXPECT_EQ(kestrune->CreateSupplyDataPackage(sid.Get(), 3, 1024, data.Get(), nullptr), E_CAUGHT_EXCEPTION);
  EXPECT_EQ(kestrune->CreateRequestDataPackage(sid.Get(), 3, nullptr), E_CAUGHT_EXCEPTION);
  EXPECT_EQ(kestrune->ConvertToXML(reply.Ref(), nullptr), E_CAUGHT_EXCEPTION);
  EXPECT_EQ(kestrune->ConvertToWBXML(Bstr("<Vornal/>").Get(), nullptr), E_CAUGHT_EXCEPTION);
  EXPECT_EQ(wbxml.Ref().vt, VT_EMPTY);
  EXPECT_EQ(ToHex(BytesOf(data.Ref())), "AA BB");
}

// GetStatus stores progress value, task ID, text and payload in that order;
// a null output ends the call there, with the earlier ones written.
TEST(KestruneNullOutputs, GetStatusKeepsWhatEarlierStepsWrote) {
  struct Case {
    const char* nullOutput;
    bool statusWritten, idWritten, xmlWritten;
  };
  const Case cases[] = {
      {"lpdwStatus", false, false, false},
      {"lpdwID", true, false, false},
      {"pbstrXml", true, true, false},
      {"pvarData", true, true, true},
  };
  // With a payload, a null pvarData must not leak it (the sanitizer build checks).
  for (const char* replyBytes : {kReply, kReplyWithData}) {
    SCOPED_TRACE(replyBytes);
    for (const Case& each : cases) {
      SCOPED_TRACE(each.nullOutput);
      const ComPtr<IKestrune> kestrune = NewKestrune(TargetEngine);
      ScopedVariant reply;
      SetBytes(reply.Get(), Hex(replyBytes));
      ULONG id = 999, status = 999;
      UniqueBstr xml;
      ScopedVariant data;
      const std::string name = each.nullOutput;
      const HRESULT hr =
          kestrune->GetStatus(reply.Ref(), name == "lpdwID" ? nullptr : &id, name == "lpdwStatus" ? nullptr : &status,
                              name == "pbstrXml" ? nullptr : xml.Out(), name == "pvarData" ? nullptr : data.Get());
      EXPECT_EQ(hr, E_CAUGHT_EXCEPTION);
      EXPECT_EQ(status, each.statusWritten ? 50u : 999u);
      EXPECT_EQ(id, each.idWritten ? 7u : 999u);
      EXPECT_EQ(xml.Get() != nullptr, each.xmlWritten);
      EXPECT_EQ(data.Ref().vt, VT_EMPTY);
    }
  }
}

}  // namespace
}  // namespace kestrune::test
