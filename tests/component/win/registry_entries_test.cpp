// What registration wrote under HKEY_CLASSES_ROOT, read back from the
// registry, and a second registration over it.
#include "tests/component/win/registered_entries.h"

namespace kestrune::test {
namespace {

TEST(RegisteredEntries, ProgIdAndClassKeyHoldWhatTheScriptSays) {
  ExpectRegisteredEntries(kMergedClasses, kModulePath);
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
}

TEST(RegisteredEntries, TypeLibraryIsRegisteredWithThePlainModulePath) {
  ExpectRegisteredTypeLibrary(kMergedClasses, kModulePath);
}

TEST(RegisteredEntries, MachineRegistrationWritesNothingForTheUser) {
  for (const std::wstring& key : OurKeys()) EXPECT_FALSE(KeyExists(kUserClasses, key)) << key.c_str();
}

}  // namespace
}  // namespace kestrune::test
