// Threads and the C API: one session shared by several threads gives the
// results of some serial order, and sessions of their own run at once; on
// Windows from threads that never entered COM.
#include <kestrune/kestrune_c.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr char kCommand[] = "<Vornal><Execute><ListDataOwners/></Execute></Vornal>";
constexpr char kMalformed[] = "<Vornal>";
constexpr std::size_t kThreads = 4;
constexpr int kRounds = 40;

struct Session {
  Session() { EXPECT_EQ(kestrune_session_create(&handle), KESTRUNE_S_OK); }
  ~Session() { kestrune_session_destroy(handle); }
  kestrune_session* handle = nullptr;
};

// One thread's rounds: an encode and its decode, and a failing encode whose
// reason names a failure of some call on the session.
void Rounds(kestrune_session* session, int& wrong) {
  for (int round = 0; round < kRounds; ++round) {
    uint8_t* wbxml = nullptr;
    size_t size = 0;
    char* xml = nullptr;
    size_t xmlSize = 0;
    if (kestrune_encode(session, kCommand, sizeof kCommand - 1, &wbxml, &size) != KESTRUNE_S_FALSE ||
        kestrune_decode(session, wbxml, size, &xml, &xmlSize) != KESTRUNE_S_OK ||
        std::string(xml, xmlSize) != kCommand) {
      ++wrong;
    }
    kestrune_free(wbxml);
    kestrune_free(xml);
    if (kestrune_encode(session, kMalformed, sizeof kMalformed - 1, &wbxml, &size) != KESTRUNE_E_FAIL) ++wrong;
    kestrune_result last = KESTRUNE_S_OK;
    if (std::strlen(kestrune_last_failure(session, &last)) == 0 || last != KESTRUNE_E_FAIL) ++wrong;
  }
}

TEST(CApiThreads, ThreadsShareOneSession) {
  Session session;
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < kThreads; ++i) threads.emplace_back(Rounds, session.handle, std::ref(wrong[i]));
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

TEST(CApiThreads, EachThreadWithASessionOfItsOwn) {
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < kThreads; ++i) {
    threads.emplace_back([&wrong, i] {
      Session session;
      Rounds(session.handle, wrong[i]);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

TEST(CApiThreads, ASessionMadeOnOneThreadServesAnother) {
  Session session;
  int wrong = 0;
  std::thread([&] { Rounds(session.handle, wrong); }).join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
