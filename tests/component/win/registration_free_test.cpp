// Registration-free use: this program's application manifest names the
// DLL's assembly, whose manifest and DLL lie in the program's folder, and
// nothing of ours is in the registry. Each class by CLSID and by each
// ProgID; with apartment_marshalling_test.cpp linked in, every method of
// both classes' interfaces called from another apartment.
#include <windows.h>

#include <string>

#include "dom_backends/msxml/msxml_load_turn.h"
#include "tests/component/interface_cases.h"
#include "tests/component/win/registered_entries.h"
#include "tests/component/win/script_support.h"

namespace kestrune::test {
namespace {

std::string Narrow(const std::wstring& ascii) { return std::string(ascii.begin(), ascii.end()); }

// Checks before the first test that nothing of ours is registered. Wine's
// marshaller registers a type library it finds through the activation
// context, machine-wide (Windows writes nothing): that is removed after
// the last test.
class NothingRegistered : public testing::Environment {
 public:
  void SetUp() override {
    for (const std::wstring& key : OurKeys()) {
      if (KeyExists(kMachineClasses, key) || KeyExists(kUserClasses, key))
        ADD_FAILURE() << "registered: " << Narrow(key);
    }
  }
  void TearDown() override {
    if (dom_backend::RunsOnWine() && KeyExists(kMachineClasses, TypeLibraryKey())) {
      EXPECT_EQ(UnRegisterTypeLib(LIBID_KESTRUNELib, 1, 0, 0, sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32), S_OK);
    }
  }
};
testing::Environment* const kNothingRegistered = testing::AddGlobalTestEnvironment(new NothingRegistered);

template <class Interface>
ComPtr<Interface> CreateByClsid(REFCLSID clsid, REFIID iid) {
  ComPtr<Interface> object;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object.OutVoid()), S_OK);
  return object;
}

// Wine's activation context answers a ProgID with an alias CLSID of the
// class, which creates the class as its own CLSID does.
CLSID ClsidOf(const RegisteredClass& each) {
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID(each.progId.c_str(), &clsid), S_OK) << Narrow(each.progId);
  if (!dom_backend::RunsOnWine()) {
    EXPECT_EQ(GuidText(clsid), GuidText(*each.clsid)) << Narrow(each.progId);
  }
  return clsid;
}

TEST(RegistrationFree, KestruneByClsidAndByProgIdAnswersEveryMethod) {
  for (const CLSID& clsid : {CLSID_Kestrune, ClsidOf(RegisteredClasses()[0])}) {
    for (const InterfaceCase& each : InterfaceCases()) {
      const ComPtr<IKestrune> kestrune = CreateByClsid<IKestrune>(clsid, IID_IKestrune);
      ASSERT_TRUE(kestrune);
      EXPECT_EQ(each.run(*kestrune.Get()), each.expected) << each.name;
    }
  }
}

// The script class by its CLSID and each ProgID gives the package the
// IKestrune class gives.
TEST(RegistrationFree, ScriptClassByClsidAndByEachProgIdBuildsPackages) {
  const ComPtr<IKestrune> kestrune = CreateByClsid<IKestrune>(CLSID_Kestrune, IID_IKestrune);
  ASSERT_TRUE(kestrune);
  ScopedVariant expected;
  ASSERT_EQ(kestrune->CreateGetStatusPackage(7, expected.Get()), S_FALSE);
  std::vector<CLSID> clsids = {CLSID_KestruneScript};
  for (const RegisteredClass& each : RegisteredClasses()) {
    if (IsEqualGUID(*each.clsid, CLSID_KestruneScript)) clsids.push_back(ClsidOf(each));
  }
  ASSERT_EQ(clsids.size(), 3u);
  for (const CLSID& clsid : clsids) {
    const ComPtr<IKestruneScript> script = CreateByClsid<IKestruneScript>(clsid, IID_IKestruneScript);
    ASSERT_TRUE(script);
    ScopedVariant package;
    EXPECT_EQ(script->CreateGetStatusPackage(Long(7), package.Get()), S_OK);
    EXPECT_EQ(ValueText(package.Ref()), ValueText(expected.Ref()));
  }
}

}  // namespace
}  // namespace kestrune::test
