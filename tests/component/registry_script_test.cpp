// Registry scripts parsed and applied to an in-memory registry, the
// module's own script among them.
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "component/registrar.h"
#include "tests/component/component_test_support.h"
#include "tests/test_support.h"

namespace kestrune::test {
namespace {

// Keys by path, each with its values by name ("" for the default value).
class FakeRegistry final : public RegistryEditor {
 public:
  using Values = std::map<std::string, std::string>;

  HRESULT CreateKey(const OleString& path) override {
    if (Fails()) return kFailure;
    keys[Ascii(path)];
    return S_OK;
  }
  HRESULT SetValue(const OleString& path, const OleString& name, const OleString& data) override {
    if (Fails()) return kFailure;
    const auto key = keys.find(Ascii(path));
    if (key == keys.end()) return E_FAIL;
    key->second[Ascii(name)] = Ascii(data);
    return S_OK;
  }
  HRESULT DeleteTree(const OleString& path) override {
    if (Fails()) return kFailure;
    const std::string root = Ascii(path);
    for (auto key = keys.begin(); key != keys.end();) {
      const bool below = key->first == root || key->first.rfind(root + "\\", 0) == 0;
      key = below ? keys.erase(key) : std::next(key);
    }
    return S_OK;
  }

  static constexpr HRESULT kFailure = static_cast<HRESULT>(0x80070005u);
  std::map<std::string, Values> keys;
  int callsBeforeFailure = -1;  // -1: never fails

 private:
  bool Fails() { return callsBeforeFailure >= 0 && callsBeforeFailure-- == 0; }
};

const OleStringView kModulePathForTests = OLESTR("C:\\Program Files\\Kestrune\\Kestrune64.dll");

std::string BundledScript() {
  std::ifstream file(kRegistryScriptPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::map<std::string, FakeRegistry::Values> RegisteredEntries() {
  const std::string clsid = GuidText(CLSID_Kestrune);
  const std::string classKey = "CLSID\\" + clsid;
  return {
      {"Kestrune.Kestrune", {{"", "Kestrune Class"}}},
      {"Kestrune.Kestrune\\CLSID", {{"", clsid}}},
      {"CLSID", {}},
      {classKey, {{"", "Kestrune Class"}}},
      {classKey + "\\VersionIndependentProgID", {{"", "Kestrune.Kestrune"}}},
      {classKey + "\\InprocServer32", {{"", Ascii(kModulePathForTests)}, {"ThreadingModel", "Both"}}},
      {classKey + "\\TypeLib", {{"", GuidText(LIBID_KESTRUNELib)}}},
  };
}

TEST(BundledRegistryScript, IsEightBitTextWithCrLfLinesAndTabIndentation) {
  const std::string script = BundledScript();
  ASSERT_FALSE(script.empty()) << kRegistryScriptPath;
  std::size_t lines = 0;
  for (std::size_t at = 0; at < script.size(); ++at) {
    if (script[at] == '\n') {
      ++lines;
      EXPECT_TRUE(at > 0 && script[at - 1] == '\r') << "line " << lines;
      if (at + 1 < script.size()) {
        EXPECT_NE(script[at + 1], ' ') << "line " << lines + 1;
      }
    }
  }
  EXPECT_GT(lines, 10u);
  EXPECT_NE(script.find("\t\t"), std::string::npos);
}

TEST(BundledRegistryScript, RegistersTheClassTheProgIdAndNothingElse) {
  FakeRegistry registry;
  ASSERT_EQ(ApplyRegistryScript(BundledScript(), kModulePathForTests, RegistrationMode::Register, registry), S_OK);
  EXPECT_EQ(registry.keys, RegisteredEntries());
}

TEST(BundledRegistryScript, RegisteringAgainRewritesTheClassKeyFromScratch) {
  FakeRegistry registry;
  const std::string classKey = "CLSID\\" + GuidText(CLSID_Kestrune);
  ASSERT_EQ(ApplyRegistryScript(BundledScript(), kModulePathForTests, RegistrationMode::Register, registry), S_OK);
  registry.keys[classKey]["Stale"] = "value";
  registry.keys[classKey + "\\ProgID"][""] = "Kestrune.Kestrune.1";
  ASSERT_EQ(ApplyRegistryScript(BundledScript(), kModulePathForTests, RegistrationMode::Register, registry), S_OK);
  EXPECT_EQ(registry.keys, RegisteredEntries());
}

TEST(BundledRegistryScript, UnregisteringLeavesTheClsidKeyAndOtherClasses) {
  FakeRegistry registry;
  registry.keys["CLSID\\{00000000-0000-0000-0000-000000000001}"][""] = "Other Class";
  ASSERT_EQ(ApplyRegistryScript(BundledScript(), kModulePathForTests, RegistrationMode::Register, registry), S_OK);
  ASSERT_EQ(ApplyRegistryScript(BundledScript(), kModulePathForTests, RegistrationMode::Unregister, registry), S_OK);
  const std::map<std::string, FakeRegistry::Values> left = {
      {"CLSID", {}},
      {"CLSID\\{00000000-0000-0000-0000-000000000001}", {{"", "Other Class"}}},
  };
  EXPECT_EQ(registry.keys, left);
}

TEST(RegistryScript, ModuleMarkerIsReplacedInNamesAndTextsWhateverThePathHolds) {
  FakeRegistry registry;
  const char* script = "HKCR\r\n{\r\n\tKey_%MODULE% = s '%MODULE%|%MODULE%'\r\n}\r\n";
  ASSERT_EQ(ApplyRegistryScript(script, OLESTR("C:\\it's {x}"), RegistrationMode::Register, registry), S_OK);
  const std::map<std::string, FakeRegistry::Values> expected = {
      {"Key_C:\\it's {x}", {{"", "C:\\it's {x}|C:\\it's {x}"}}}};
  EXPECT_EQ(registry.keys, expected);
}

TEST(RegistryScript, NoRemoveKeysAreSearchedForKeysToRemove) {
  FakeRegistry registry;
  registry.keys = {{"A", {}}, {"A\\B", {}}, {"A\\B\\C", {}}, {"A\\B\\D", {}}, {"A\\E", {}}};
  const char* script = "HKCR { NoRemove A { NoRemove B { C } E } }";
  ASSERT_EQ(ApplyRegistryScript(script, OLESTR(""), RegistrationMode::Unregister, registry), S_OK);
  const std::map<std::string, FakeRegistry::Values> left = {{"A", {}}, {"A\\B", {}}, {"A\\B\\D", {}}};
  EXPECT_EQ(registry.keys, left);
}

TEST(RegistryScript, MalformedScriptsChangeNothing) {
  const char* const scripts[] = {
      "HKCR { A = s 'x' ",           // block not closed
      "HKCR { A = s 'x }",           // text not closed
      "HKCR { A = 'x' }",            // no value type
      "HKCR { A = d '1' }",          // not a string value
      "HKCR { A = s }",              // no text
      "HKLM { A }",                  // another root
      "HKCR { val V = s 'x' }",      // a value outside any key
      "HKCR { A } }",                // closing brace too many
      "HKCR { NoRemove }",           // mark without a name
      "HKCR { A { val = s 'x' } }",  // value without a name
      "HKCR",                        // root without a block
      "A { }",                       // no root
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    FakeRegistry registry;
    EXPECT_EQ(ApplyRegistryScript(script, OLESTR(""), RegistrationMode::Register, registry), E_INVALIDARG);
    EXPECT_TRUE(registry.keys.empty());
  }
}

TEST(RegistryScript, EmptyScriptDoesNothing) {
  FakeRegistry registry;
  EXPECT_EQ(ApplyRegistryScript("\r\n", OLESTR(""), RegistrationMode::Register, registry), S_OK);
  EXPECT_TRUE(registry.keys.empty());
}

TEST(RegistryScript, StopsAtTheFirstFailureAndKeepsWhatWasWritten) {
  FakeRegistry registry;
  registry.callsBeforeFailure = 3;  // A, its value, B; then B's value fails
  const char* script = "HKCR { A = s '1' B = s '2' C = s '3' }";
  EXPECT_EQ(ApplyRegistryScript(script, OLESTR(""), RegistrationMode::Register, registry), FakeRegistry::kFailure);
  const std::map<std::string, FakeRegistry::Values> written = {{"A", {{"", "1"}}}, {"B", {}}};
  EXPECT_EQ(registry.keys, written);
}

}  // namespace
}  // namespace kestrune::test
