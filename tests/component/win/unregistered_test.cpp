// What unregistration left under HKEY_CLASSES_ROOT.
#include "tests/component/component_test_support.h"
#include "tests/component/win/classes_root.h"

namespace kestrune::test {
namespace {

TEST(Unregistered, ClassProgIdAndTypeLibraryAreGoneAndTheClsidKeyStays) {
  EXPECT_FALSE(ClassesRootKeyExists(L"Kestrune.Kestrune"));
  EXPECT_FALSE(ClassesRootKeyExists(L"CLSID\\" + Widen(GuidText(CLSID_Kestrune))));
  EXPECT_FALSE(ClassesRootKeyExists(L"TypeLib\\" + Widen(GuidText(LIBID_KESTRUNELib))));
  EXPECT_FALSE(ClassesRootKeyExists(L"Interface\\" + Widen(GuidText(IID_IKestrune))));
  EXPECT_TRUE(ClassesRootKeyExists(L"CLSID"));
}

TEST(Unregistered, ScriptClassAndItsProgIdsAndInterfacesAreGone) {
  EXPECT_FALSE(ClassesRootKeyExists(L"Kestrune.Script"));
  EXPECT_FALSE(ClassesRootKeyExists(L"Kestrune.Script.1"));
  EXPECT_FALSE(ClassesRootKeyExists(L"CLSID\\" + Widen(GuidText(CLSID_KestruneScript))));
  for (const IID* iid :
       {&IID_IKestruneScript, &IID_IKestruneStatus, &IID_IKestrunePackages, &IID_IKestruneSupplyStep}) {
    EXPECT_FALSE(ClassesRootKeyExists(L"Interface\\" + Widen(GuidText(*iid)))) << GuidText(*iid);
  }
}

TEST(Unregistered, ClientsCannotCreateTheClass) {
  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID(L"Kestrune.Kestrune", &clsid), CO_E_CLASSSTRING);
  ComPtr<IKestrune> kestrune;
  EXPECT_EQ(CoCreateInstance(CLSID_Kestrune, nullptr, CLSCTX_INPROC_SERVER, IID_IKestrune, kestrune.OutVoid()),
            REGDB_E_CLASSNOTREG);
}

}  // namespace
}  // namespace kestrune::test
