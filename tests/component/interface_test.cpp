// Every IKestrune method through an object from the built module's class
// factory: alone, and on eight threads at once, sharing one instance or each
// with its own.
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/apartment.h"
#include "tests/component/component_test_support.h"
#include "tests/component/interface_cases.h"

namespace kestrune::test {
namespace {

constexpr int kThreads = 8;
// Rounds of the table: enough for loads that fail on several threads at once.
constexpr int kRounds = 150;

using InterfaceThroughFactory = LoadedModule;

TEST_F(InterfaceThroughFactory, EveryMethodGivesItsResults) {
  for (const InterfaceCase& each : InterfaceCases()) {
    SCOPED_TRACE(each.name);
    const ComPtr<IKestrune> kestrune = NewKestrune();
    ASSERT_TRUE(kestrune);
    EXPECT_EQ(each.run(*kestrune.Get()), each.expected);
  }
}

// Each thread runs the whole table kRounds times in a multithreaded
// apartment, all starting at once, and every answer must be the one the
// same case gave on one thread.
class InterfaceOnThreads : public LoadedModule {
 protected:
  void SetUp() override {
    LoadedModule::SetUp();
    const ComPtr<IKestrune> kestrune = NewKestrune();
    ASSERT_TRUE(kestrune);
    for (const InterfaceCase& each : InterfaceCases()) m_alone.push_back(each.run(*kestrune.Get()));
  }

  // instanceFor gives the instance a thread calls, made on that thread.
  void ExpectAnswersAloneOnEveryThread(const std::function<ComPtr<IKestrune>()>& instanceFor) {
    std::vector<std::vector<std::string>> answers(kThreads);
    std::atomic<int> ready{0};
    auto work = [&](std::vector<std::string>* out) {
      const platform::ComApartment apartment(platform::ComApartment::Kind::MultiThreaded);
      const ComPtr<IKestrune> kestrune = instanceFor();
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();
      if (!kestrune) return;
      for (int round = 0; round < kRounds; ++round) {
        for (const InterfaceCase& each : InterfaceCases()) out->push_back(each.run(*kestrune.Get()));
      }
    };
    std::vector<std::thread> threads;
    for (auto& out : answers) threads.emplace_back(work, &out);
    for (std::thread& thread : threads) thread.join();
    for (std::size_t thread = 0; thread < answers.size(); ++thread) ExpectAnswersAlone(thread, answers[thread]);
  }

 private:
  // Reports the first answer of the thread that differs, and how many do.
  void ExpectAnswersAlone(std::size_t thread, const std::vector<std::string>& answers) const {
    const std::size_t cases = m_alone.size();
    ASSERT_EQ(answers.size(), cases * kRounds) << "thread " << thread;
    int differing = 0;
    for (std::size_t i = 0; i < answers.size(); ++i) {
      if (answers[i] == m_alone[i % cases]) continue;
      if (differing++ == 0) {
        ADD_FAILURE() << "thread " << thread << ", round " << i / cases << ", " << InterfaceCases()[i % cases].name
                      << ":\n  " << answers[i] << "\nalone:\n  " << m_alone[i % cases];
      }
    }
    EXPECT_EQ(differing, 0) << "thread " << thread;
  }

  std::vector<std::string> m_alone;
};

TEST_F(InterfaceOnThreads, OneInstanceSharedByEightThreadsGivesTheAnswersOfSomeSerialOrder) {
  const ComPtr<IKestrune> shared = NewKestrune();
  ASSERT_TRUE(shared);
  // Each thread holds references of its own: the count moves on all of them.
  ExpectAnswersAloneOnEveryThread([&shared] { return shared; });
}

TEST_F(InterfaceOnThreads, EightInstancesOnEightThreadsGiveTheAnswersEachGivesAlone) {
  ExpectAnswersAloneOnEveryThread([this] { return NewKestrune(); });
}

// AddRef and Release from eight threads at once lose no count, on a plain
// instance and on the inner unknown of an aggregated one.
TEST_F(InterfaceOnThreads, ReferencesTakenAndGivenBackOnEightThreadsKeepTheCount) {
  constexpr int kPairs = 20000;
  CountingOuterUnknown outer;
  struct Instance {
    const char* form;
    IUnknown* outer;
  };
  for (const Instance& instance : {Instance{"plain", nullptr}, Instance{"aggregated", &outer}}) {
    SCOPED_TRACE(instance.form);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(Factory()->CreateInstance(instance.outer, IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
      threads.emplace_back([unknown] {
        for (int pair = 0; pair < kPairs; ++pair) {
          unknown->AddRef();
          unknown->Release();
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(unknown->AddRef(), 2u);
    EXPECT_EQ(unknown->Release(), 1u);
    EXPECT_EQ(unknown->Release(), 0u);
    EXPECT_EQ(canUnloadNow(), S_OK);
  }
}

}  // namespace
}  // namespace kestrune::test
