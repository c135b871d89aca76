// Creation the way clients do it, by ProgID through the COM runtime, in a
// single-threaded and a multithreaded apartment.
#include <string>
#include <thread>
#include <vector>

#include "platform/apartment.h"
#include "tests/component/component_test_support.h"
#include "tests/component/interface_cases.h"

namespace kestrune::test {
namespace {

ComPtr<IKestrune> CreateByProgId() {
  CLSID clsid;
  ComPtr<IKestrune> kestrune;
  if (FAILED(CLSIDFromProgID(L"Kestrune.Kestrune", &clsid))) return kestrune;
  CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IKestrune, kestrune.OutVoid());
  return kestrune;
}

// Each case's result, or a note that no object could be created.
std::vector<std::string> RunCases() {
  std::vector<std::string> results;
  for (const InterfaceCase& each : InterfaceCases()) {
    const ComPtr<IKestrune> kestrune = CreateByProgId();
    results.push_back(kestrune ? each.run(*kestrune.Get()) : "not created");
  }
  return results;
}

void ExpectExpectedResults(const std::vector<std::string>& results) {
  ASSERT_EQ(results.size(), InterfaceCases().size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i], InterfaceCases()[i].expected) << InterfaceCases()[i].name;
  }
}

TEST(CreationByProgId, ProgIdNamesTheClassAndHasNoVersionedForm) {
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID(L"Kestrune.Kestrune", &clsid), S_OK);
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID_Kestrune));
  EXPECT_EQ(CLSIDFromProgID(L"Kestrune.Kestrune.1", &clsid), CO_E_CLASSSTRING);
}

TEST(CreationByProgId, EveryMethodInASingleThreadedApartment) { ExpectExpectedResults(RunCases()); }

TEST(CreationByProgId, EveryMethodInAMultithreadedApartment) {
  std::vector<std::string> results;
  std::thread worker([&results] {
    platform::ComApartment apartment(platform::ComApartment::Kind::MultiThreaded);
    results = RunCases();
  });
  worker.join();
  ExpectExpectedResults(results);
}

}  // namespace
}  // namespace kestrune::test
