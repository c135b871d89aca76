// Per-user registration (regsvr32 /n /i:user): what it wrote, that it wrote
// nothing machine-wide, that the ProgID creates working objects, and that
// removal (/u /n /i:user) leaves nothing. Each suite runs after its step.
#include <string>

#include "dom_backends/msxml/msxml_load_turn.h"
#include "tests/component/interface_cases.h"
#include "tests/component/win/registered_entries.h"
#include "tests/component/win/script_support.h"

namespace kestrune::test {
namespace {

std::string Narrow(const std::wstring& ascii) { return std::string(ascii.begin(), ascii.end()); }

// Windows finds a user's classes through HKEY_CLASSES_ROOT. Wine 8 has no
// such merged view (COM reads the machine's classes only), so there the
// same lookup goes through the user's keys by hand: the ProgID's CLSID, the
// class's server, and that server's class factory.
class UserClassCreator {
 public:
  explicit UserClassCreator(const std::wstring& progId) {
    if (!dom_backend::RunsOnWine()) {
      m_found = SUCCEEDED(CLSIDFromProgID(progId.c_str(), &m_clsid));
      return;
    }
    const std::optional<std::wstring> clsid = StringValue(kUserClasses, progId + L"\\CLSID");
    if (!clsid || FAILED(CLSIDFromString(clsid->c_str(), &m_clsid))) return;
    const std::optional<std::wstring> server = StringValue(kUserClasses, L"CLSID\\" + *clsid + L"\\InprocServer32");
    if (!server) return;
    m_server.emplace(Narrow(*server).c_str());
    m_found = m_server->Loaded();
  }

  template <class Interface>
  ComPtr<Interface> Create(REFIID iid) const {
    ComPtr<Interface> object;
    if (!m_found) return object;
    if (!m_server) {
      EXPECT_EQ(CoCreateInstance(m_clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object.OutVoid()), S_OK);
      return object;
    }
    const auto getClassObject =
        m_server->Symbol<HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**)>("DllGetClassObject");
    ComPtr<IClassFactory> factory;
    if (getClassObject == nullptr || FAILED(getClassObject(m_clsid, IID_IClassFactory, factory.OutVoid()))) {
      return object;
    }
    EXPECT_EQ(factory->CreateInstance(nullptr, iid, object.OutVoid()), S_OK);
    return object;
  }

 private:
  bool m_found = false;
  CLSID m_clsid{};
  std::optional<platform::SharedLibrary> m_server;
};

TEST(UserRegistered, UserClassesHoldWhatTheScriptSaysAndTheTypeLibrary) {
  ExpectRegisteredEntries(kUserClasses, kModulePath);
  ExpectRegisteredTypeLibrary(kUserClasses, kModulePath);
  EXPECT_EQ(StringValue(kUserClasses, L"Interface\\" + Widen(GuidText(IID_IKestrune)) + L"\\ProxyStubClsid32"),
            L"{00020424-0000-0000-C000-000000000046}");
}

TEST(UserRegistered, MachineClassesHoldNoneOfOurKeys) {
  for (const std::wstring& key : OurKeys()) EXPECT_FALSE(KeyExists(kMachineClasses, key)) << Narrow(key);
}

TEST(UserRegistered, ProgIdCreatesObjectsThatAnswerEveryMethod) {
  const UserClassCreator creator(kProgId);
  for (const InterfaceCase& each : InterfaceCases()) {
    const ComPtr<IKestrune> kestrune = creator.Create<IKestrune>(IID_IKestrune);
    ASSERT_TRUE(kestrune) << Narrow(kProgId);
    EXPECT_EQ(each.run(*kestrune.Get()), each.expected) << each.name;
  }
}

// Each gives the package the IKestrune class gives.
TEST(UserRegistered, ScriptProgIdsCreateObjectsThatBuildPackages) {
  ExpectScriptClassEntries(kUserClasses, kModulePath);
  const UserClassCreator kestruneCreator(kProgId);
  const ComPtr<IKestrune> kestrune = kestruneCreator.Create<IKestrune>(IID_IKestrune);
  ASSERT_TRUE(kestrune);
  ScopedVariant expected;
  ASSERT_EQ(kestrune->CreateGetStatusPackage(7, expected.Get()), S_FALSE);
  for (const wchar_t* progId : {L"Kestrune.Script", L"Kestrune.Script.1"}) {
    const UserClassCreator creator(progId);  // holds the server the object lives in
    const ComPtr<IKestruneScript> script = creator.Create<IKestruneScript>(IID_IKestruneScript);
    ASSERT_TRUE(script) << Narrow(progId);
    ScopedVariant package;
    EXPECT_EQ(script->CreateGetStatusPackage(Long(7), package.Get()), S_OK);
    EXPECT_EQ(ValueText(package.Ref()), ValueText(expected.Ref())) << Narrow(progId);
  }
}

TEST(UserUnregistered, NeitherUserNorMachineClassesHoldAnyOfOurKeys) {
  for (const std::wstring& key : OurKeys()) {
    EXPECT_FALSE(KeyExists(kUserClasses, key)) << Narrow(key);
    EXPECT_FALSE(KeyExists(kMachineClasses, key)) << Narrow(key);
  }
}

TEST(UserUnregistered, DllInstallRefusesAnyOtherCommandLineAndWritesNothing) {
  platform::SharedLibrary module(kModulePath);
  const auto install = module.Symbol<HRESULT(STDAPICALLTYPE*)(BOOL, LPCWSTR)>("DllInstall");
  ASSERT_NE(install, nullptr);
  for (const wchar_t* commandLine : {static_cast<const wchar_t*>(nullptr), L"", L"machine", L"users", L"user "}) {
    EXPECT_EQ(install(TRUE, commandLine), E_INVALIDARG) << (commandLine ? Narrow(commandLine) : "null");
  }
  for (const std::wstring& key : OurKeys()) {
    EXPECT_FALSE(KeyExists(kUserClasses, key)) << Narrow(key);
    EXPECT_FALSE(KeyExists(kMachineClasses, key)) << Narrow(key);
  }
}

}  // namespace
}  // namespace kestrune::test
