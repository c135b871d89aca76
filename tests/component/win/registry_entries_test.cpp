// What registration wrote under HKEY_CLASSES_ROOT, read back from the
// registry, and a second registration over it.
#include <cwctype>

#include "tests/component/component_test_support.h"
#include "tests/component/win/classes_root.h"

namespace kestrune::test {
namespace {

const std::wstring kProgId = L"Kestrune.Kestrune";

std::wstring ClassKey() { return L"CLSID\\" + Widen(GuidText(CLSID_Kestrune)); }

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

void ExpectRegisteredEntries() {
  EXPECT_EQ(ClassesRootString(kProgId), L"Kestrune Class");
  EXPECT_EQ(ClassesRootString(kProgId + L"\\CLSID"), Widen(GuidText(CLSID_Kestrune)));
  EXPECT_EQ(ClassesRootSubkeys(kProgId), std::vector<std::wstring>{L"CLSID"});  // no CurVer

  const std::wstring classKey = ClassKey();
  EXPECT_EQ(ClassesRootString(classKey), L"Kestrune Class");
  const std::vector<std::wstring> subkeys = {L"InprocServer32", L"TypeLib", L"VersionIndependentProgID"};
  EXPECT_EQ(ClassesRootSubkeys(classKey), subkeys);  // no ProgID
  EXPECT_EQ(ClassesRootString(classKey + L"\\VersionIndependentProgID"), kProgId);
  EXPECT_EQ(ClassesRootString(classKey + L"\\TypeLib"), Widen(GuidText(LIBID_KESTRUNELib)));
  EXPECT_EQ(ClassesRootString(classKey + L"\\InprocServer32", L"ThreadingModel"), L"Both");
  const std::optional<std::wstring> server = ClassesRootString(classKey + L"\\InprocServer32");
  ASSERT_TRUE(server);
  EXPECT_EQ(Lower(*server), Lower(Widen(kModulePath)));
}

// The script class: a versioned ProgID, the version-independent one with
// CurVer, and the class key naming both.
void ExpectScriptClassEntries() {
  const std::wstring clsid = Widen(GuidText(CLSID_KestruneScript));
  EXPECT_EQ(ClassesRootString(L"Kestrune.Script.1"), L"Kestrune Script Class");
  EXPECT_EQ(ClassesRootString(L"Kestrune.Script.1\\CLSID"), clsid);
  EXPECT_EQ(ClassesRootString(L"Kestrune.Script"), L"Kestrune Script Class");
  EXPECT_EQ(ClassesRootString(L"Kestrune.Script\\CLSID"), clsid);
  EXPECT_EQ(ClassesRootString(L"Kestrune.Script\\CurVer"), L"Kestrune.Script.1");

  const std::wstring classKey = L"CLSID\\" + clsid;
  EXPECT_EQ(ClassesRootString(classKey), L"Kestrune Script Class");
  const std::vector<std::wstring> subkeys = {L"InprocServer32", L"ProgID", L"TypeLib", L"VersionIndependentProgID"};
  EXPECT_EQ(ClassesRootSubkeys(classKey), subkeys);
  EXPECT_EQ(ClassesRootString(classKey + L"\\ProgID"), L"Kestrune.Script.1");
  EXPECT_EQ(ClassesRootString(classKey + L"\\VersionIndependentProgID"), L"Kestrune.Script");
  EXPECT_EQ(ClassesRootString(classKey + L"\\TypeLib"), Widen(GuidText(LIBID_KESTRUNELib)));
  EXPECT_EQ(ClassesRootString(classKey + L"\\InprocServer32", L"ThreadingModel"), L"Both");
  const std::optional<std::wstring> server = ClassesRootString(classKey + L"\\InprocServer32");
  ASSERT_TRUE(server);
  EXPECT_EQ(Lower(*server), Lower(Widen(kModulePath)));
}

TEST(RegisteredEntries, ProgIdAndClassKeyHoldWhatTheScriptSays) { ExpectRegisteredEntries(); }

TEST(RegisteredEntries, ScriptClassHasBothProgIdsAndItsClassKey) { ExpectScriptClassEntries(); }

// The type library's marshaller serves every interface scripts get.
TEST(RegisteredEntries, ScriptInterfacesUseTheTypeLibraryMarshaller) {
  for (const IID* iid : {&IID_IKestruneScript, &IID_IKestruneStatus, &IID_IKestrunePackages, &IID_IKestruneSupplyStep}) {
    const std::wstring key = L"Interface\\" + Widen(GuidText(*iid));
    EXPECT_EQ(ClassesRootString(key + L"\\ProxyStubClsid32"), L"{00020424-0000-0000-C000-000000000046}") << GuidText(*iid);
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
  const auto registerServer = module.Symbol<HRESULT (*)()>("DllRegisterServer");
  ASSERT_NE(registerServer, nullptr);
  EXPECT_EQ(registerServer(), S_OK);
  ExpectRegisteredEntries();
  ExpectScriptClassEntries();
}

TEST(RegisteredEntries, TypeLibraryIsRegisteredWithThePlainModulePath) {
  const std::wstring path = L"TypeLib\\" + Widen(GuidText(LIBID_KESTRUNELib)) + L"\\1.0\\0\\win64";
  const std::optional<std::wstring> file = ClassesRootString(path);
  ASSERT_TRUE(file);
  EXPECT_EQ(Lower(*file), Lower(Widen(kModulePath)));
}

}  // namespace
}  // namespace kestrune::test
