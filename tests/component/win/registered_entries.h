// What registration writes under a classes root, and the keys that are ours.
#pragma once

#include <cwctype>

#include "tests/component/component_test_support.h"
#include "tests/component/win/classes_root.h"

namespace kestrune::test {

// Lists the registry names of the module's classes, interfaces and type library, and checks the
// values found under a given root. OurKeys builds its paths from the tables of classes and
// interfaces, so an entry added there also reaches the callers that look for leftover keys. The
// Expect functions spell out their values instead and need a change of their own. They compare
// through StringValue, where a missing value is an empty optional and so differs from the text
// expected.
inline const std::wstring kProgId = L"Kestrune.Kestrune";

// Each class the module serves, with its ProgID.
struct RegisteredClass {
  std::wstring progId;
  const CLSID* clsid;
};

inline const std::vector<RegisteredClass>& RegisteredClasses() {
  // One entry per ProgID, so the script class stands here twice. Order counts:
  // registration_free_test.cpp takes entry 0 as the Kestrune class.
  static const std::vector<RegisteredClass> classes = {{kProgId, &CLSID_Kestrune},
                                                       {L"Kestrune.Script", &CLSID_KestruneScript},
                                                       {L"Kestrune.Script.1", &CLSID_KestruneScript}};
  return classes;
}

inline const std::vector<const IID*>& OurInterfaces() {
  static const std::vector<const IID*> interfaces = {&IID_IKestrune, &IID_IKestruneScript, &IID_IKestruneStatus,
                                                     &IID_IKestrunePackages, &IID_IKestruneSupplyStep};
  return interfaces;
}

inline std::wstring ClassKey() { return L"CLSID\\" + Widen(GuidText(CLSID_Kestrune)); }

// The type library's file is registered for the platform the module is built for.
inline const wchar_t* const kTypeLibraryPlatform = sizeof(void*) == 8 ? L"win64" : L"win32";

inline std::wstring TypeLibraryKey() { return L"TypeLib\\" + Widen(GuidText(LIBID_KESTRUNELib)); }

// Every key registration writes below the classes root, none of which a
// system has before.
inline std::vector<std::wstring> OurKeys() {
  // The list has 12 entries, 1 for the type library, 2 for each of 3 ProgIDs and 5 interfaces, but
  // 11 different keys, as the script class's CLSID comes twice.
  std::vector<std::wstring> keys = {TypeLibraryKey()};
  for (const RegisteredClass& each : RegisteredClasses()) {
    keys.push_back(each.progId);
    keys.push_back(L"CLSID\\" + Widen(GuidText(*each.clsid)));
  }
  for (const IID* iid : OurInterfaces()) keys.push_back(L"Interface\\" + Widen(GuidText(*iid)));
  return keys;
}

// Windows paths ignore case, and the registered path may be spelled differently from modulePath,
// so both sides are lowered before comparing.
inline std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

inline void ExpectRegisteredEntries(const ClassesRoot& root, const std::string& modulePath) {
  EXPECT_EQ(StringValue(root, kProgId), L"Kestrune Class");
  EXPECT_EQ(StringValue(root, kProgId + L"\\CLSID"), Widen(GuidText(CLSID_Kestrune)));
  EXPECT_EQ(Subkeys(root, kProgId), std::vector<std::wstring>{L"CLSID"});  // no CurVer

  const std::wstring classKey = ClassKey();
  EXPECT_EQ(StringValue(root, classKey), L"Kestrune Class");
  // Sorted, as Subkeys returns names, and compared whole, so an extra subkey fails the check too.
  const std::vector<std::wstring> subkeys = {L"InprocServer32", L"TypeLib", L"VersionIndependentProgID"};
  EXPECT_EQ(Subkeys(root, classKey), subkeys);  // no ProgID
  EXPECT_EQ(StringValue(root, classKey + L"\\VersionIndependentProgID"), kProgId);
  EXPECT_EQ(StringValue(root, classKey + L"\\TypeLib"), Widen(GuidText(LIBID_KESTRUNELib)));
  // Both lets the object live in the apartment of the thread that creates it, single- or
  // multithreaded.
  EXPECT_EQ(StringValue(root, classKey + L"\\InprocServer32", L"ThreadingModel"), L"Both");
  const std::optional<std::wstring> server = StringValue(root, classKey + L"\\InprocServer32");
  // Stops here when there is no value, since the next line dereferences server.
  ASSERT_TRUE(server);
  EXPECT_EQ(Lower(*server), Lower(Widen(modulePath)));
}

// The script class: a versioned ProgID, the version-independent one with
// CurVer, and the class key naming both.
inline void ExpectScriptClassEntries(const ClassesRoot& root, const std::string& modulePath) {
  const std::wstring clsid = Widen(GuidText(CLSID_KestruneScript));
  EXPECT_EQ(StringValue(root, L"Kestrune.Script.1"), L"Kestrune Script Class");
  EXPECT_EQ(StringValue(root, L"Kestrune.Script.1\\CLSID"), clsid);
  EXPECT_EQ(StringValue(root, L"Kestrune.Script"), L"Kestrune Script Class");
  EXPECT_EQ(StringValue(root, L"Kestrune.Script\\CLSID"), clsid);
  EXPECT_EQ(StringValue(root, L"Kestrune.Script\\CurVer"), L"Kestrune.Script.1");

  const std::wstring classKey = L"CLSID\\" + clsid;
  EXPECT_EQ(StringValue(root, classKey), L"Kestrune Script Class");
  const std::vector<std::wstring> subkeys = {L"InprocServer32", L"ProgID", L"TypeLib", L"VersionIndependentProgID"};
  EXPECT_EQ(Subkeys(root, classKey), subkeys);
  EXPECT_EQ(StringValue(root, classKey + L"\\ProgID"), L"Kestrune.Script.1");
  EXPECT_EQ(StringValue(root, classKey + L"\\VersionIndependentProgID"), L"Kestrune.Script");
  EXPECT_EQ(StringValue(root, classKey + L"\\TypeLib"), Widen(GuidText(LIBID_KESTRUNELib)));
  EXPECT_EQ(StringValue(root, classKey + L"\\InprocServer32", L"ThreadingModel"), L"Both");
  const std::optional<std::wstring> server = StringValue(root, classKey + L"\\InprocServer32");
  ASSERT_TRUE(server);
  EXPECT_EQ(Lower(*server), Lower(Widen(modulePath)));
}

// The type library's file, registered with the plain module path.
inline void ExpectRegisteredTypeLibrary(const ClassesRoot& root, const std::string& modulePath) {
  // Below the library's key come version 1.0, language 0 and the platform, so a 64-bit build looks
  // at 1.0\0\win64.
  const std::optional<std::wstring> file = StringValue(root, TypeLibraryKey() + L"\\1.0\\0\\" + kTypeLibraryPlatform);
  ASSERT_TRUE(file);
  EXPECT_EQ(Lower(*file), Lower(Widen(modulePath)));
}

}  // namespace kestrune::test
