// Every IKestrune method through an object from the built module's class
// factory, alone and on two threads at once.
#include <string>
#include <thread>
#include <vector>

#include "platform/apartment.h"
#include "tests/component/component_test_support.h"
#include "tests/component/interface_cases.h"

namespace kestrune::test {
namespace {

using InterfaceThroughFactory = LoadedModule;

TEST_F(InterfaceThroughFactory, EveryMethodGivesItsResults) {
  for (const InterfaceCase& each : InterfaceCases()) {
    SCOPED_TRACE(each.name);
    const ComPtr<IKestrune> kestrune = NewKestrune();
    ASSERT_TRUE(kestrune);
    EXPECT_EQ(each.run(*kestrune.Get()), each.expected);
  }
}

TEST_F(InterfaceThroughFactory, TwoObjectsOnTwoThreadsAtOnceGiveTheResultsOfOneAfterTheOther) {
  std::vector<std::string> results[2];
  auto runAll = [this](std::vector<std::string>* out) {
    platform::ComApartment apartment(platform::ComApartment::Kind::MultiThreaded);
    const ComPtr<IKestrune> kestrune = NewKestrune();
    if (!kestrune) return;
    for (const InterfaceCase& each : InterfaceCases()) out->push_back(each.run(*kestrune.Get()));
  };
  std::thread first(runAll, &results[0]);
  std::thread second(runAll, &results[1]);
  first.join();
  second.join();
  std::vector<std::string> alone;
  runAll(&alone);
  ASSERT_EQ(alone.size(), InterfaceCases().size());
  EXPECT_EQ(results[0], alone);
  EXPECT_EQ(results[1], alone);
}

}  // namespace
}  // namespace kestrune::test
