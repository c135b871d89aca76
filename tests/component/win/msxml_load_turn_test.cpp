// The turn MSXML loads take under Wine: when it applies, and that a second
// turn waits for the first.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "dom_backends/msxml/msxml_load_turn.h"

namespace kestrune::test {
namespace {

// Every Wine prefix has this key; Windows has none.
bool HasWineRegistryKey() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Wine", 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

TEST(MsxmlLoadTurn, TakenExactlyWhenRunningOnWine) { EXPECT_EQ(dom_backend::RunsOnWine(), HasWineRegistryKey()); }

TEST(MsxmlLoadTurn, UnderWineASecondTurnWaitsForTheFirst) {
  if (!dom_backend::RunsOnWine()) GTEST_SKIP() << "loads take no turns on Windows";
  std::atomic<bool> secondTaken{false};
  std::thread second;
  {
    const dom_backend::MsxmlLoadTurn first;
    second = std::thread([&secondTaken] {
      const dom_backend::MsxmlLoadTurn turn;
      secondTaken = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(secondTaken.load());
  }
  second.join();
  EXPECT_TRUE(secondTaken.load());
}

}  // namespace
}  // namespace kestrune::test
