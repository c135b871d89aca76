// What registration wrote under HKEY_CLASSES_ROOT, read back from the
// registry, and a second registration over it.
#include "tests/component/win/registered_entries.h"

namespace kestrune::test {
namespace {

TEST(RegisteredEntries, ProgIdAndClassKeyHoldWhatTheScriptSays) {
  ExpectRegisteredEntries(kMergedClasses, kModulePath);
}

TEST(RegisteredEntries, ScriptClassHasBothProgIdsAndItsClassKey) {
  ExpectScriptClassEntries(kMergedClasses, kModulePath);
}

// The type library's marshaller serves every interface scripts get.
TEST(RegisteredEntries, ScriptInterfacesUseTheTypeLibraryMarshaller) {
  for (const IID* iid :
       {&IID_IKestruneScript, &IID_IKestruneStatus, &IID_IKestrunePackages, &IID_IKestruneSupplyStep}) {
    const std::wstring key = L"Interface\\" + Widen(GuidText(*iid));
    EXPECT_EQ(ClassesRootString(key + L"\\ProxyStubClsid32"), L"{00020424-0000-0000-C000-000000000046}")
        << GuidText(*iid);
    EXPECT_EQ(ClassesRootString(key + L"\\TypeLib"), Widen(GuidText(LIBID_KESTRUNELib))) << GuidText(*iid);
  }
}

TEST(RegisteredEntries, RegisteringAgainRewritesTheClassKeyFromScratch) {
  HKEY stray = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (ClassKey() + L"\\ProgID").c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                            &stray, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(stray);

  platform::SharedLibrary module(kModulePath);
  const auto registerServer = module.Symbol<HRESULT(STDAPICALLTYPE*)()>("DllRegisterServer");
  ASSERT_NE(registerServer, nullptr);
  EXPECT_EQ(registerServer(), S_OK);
  ExpectRegisteredEntries(kMergedClasses, kModulePath);
  ExpectScriptClassEntries(kMergedClasses, kModulePath);
}

TEST(RegisteredEntries, TypeLibraryIsRegisteredWithThePlainModulePath) {
  ExpectRegisteredTypeLibrary(kMergedClasses, kModulePath);
}

TEST(RegisteredEntries, MachineRegistrationWritesNothingForTheUser) {
  for (const std::wstring& key : OurKeys()) EXPECT_FALSE(KeyExists(kUserClasses, key)) << key.c_str();
}

}  // namespace
}  // namespace kestrune::test
