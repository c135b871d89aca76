// Registration-free use: this program's application manifest names the
// DLL's assembly, whose manifest and DLL lie in the program's folder, and
// nothing of ours is in the registry. Each class by CLSID and by ProgID,
// every method, and the interface marshalled to another apartment.
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "dom_backends/msxml/msxml_load_turn.h"
#include "platform/apartment.h"
#include "tests/component/interface_cases.h"
#include "tests/component/win/registered_entries.h"

namespace kestrune::test {
namespace {

std::string Narrow(const std::wstring& ascii) { return std::string(ascii.begin(), ascii.end()); }

ComPtr<IKestrune> CreateByClsid(REFCLSID clsid) {
  ComPtr<IKestrune> kestrune;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IKestrune, kestrune.OutVoid()), S_OK);
  return kestrune;
}

void ExpectEveryMethodAnswers(ComPtr<IKestrune> (*create)(const RegisteredClass&)) {
  for (const RegisteredClass& each : RegisteredClasses()) {
    SCOPED_TRACE(Narrow(each.progId));
    for (const InterfaceCase& interfaceCase : InterfaceCases()) {
      const ComPtr<IKestrune> kestrune = create(each);
      ASSERT_TRUE(kestrune);
      EXPECT_EQ(interfaceCase.run(*kestrune.Get()), interfaceCase.expected) << interfaceCase.name;
    }
  }
}

TEST(RegistrationFree, NothingOfOursIsRegistered) {
  for (const std::wstring& key : OurKeys()) {
    EXPECT_FALSE(KeyExists(kMachineClasses, key)) << Narrow(key);
    EXPECT_FALSE(KeyExists(kUserClasses, key)) << Narrow(key);
  }
}

TEST(RegistrationFree, EachClassByClsidAnswersEveryMethod) {
  ExpectEveryMethodAnswers([](const RegisteredClass& each) { return CreateByClsid(*each.clsid); });
}

// Wine's activation context answers a ProgID with an alias CLSID of the
// class, which creates the class as its own CLSID does.
TEST(RegistrationFree, EachProgIdCreatesItsClass) {
  ExpectEveryMethodAnswers([](const RegisteredClass& each) {
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(each.progId.c_str(), &clsid), S_OK);
    if (!dom_backend::RunsOnWine()) {
      EXPECT_EQ(GuidText(clsid), GuidText(*each.clsid));
    }
    return CreateByClsid(clsid);
  });
}

// Through a proxy an [out] value that the object leaves unwritten arrives as
// the stub's zero, not as the 999 a case sets beforehand.
std::string ExpectedThroughProxy(const std::string& expected) {
  std::string result;
  std::size_t start = 0;
  while (start <= expected.size()) {
    std::size_t end = expected.find(' ', start);
    if (end == std::string::npos) end = expected.size();
    const std::string word = expected.substr(start, end - start);
    result += (word == "999" ? "0" : word) + (end < expected.size() ? " " : "");
    start = end + 1;
  }
  return result;
}

// Wine's marshaller registers a type library it finds through the
// activation context, machine-wide; Windows writes nothing.
void RemoveWhatWinesMarshallerRegistered() {
  if (dom_backend::RunsOnWine() && KeyExists(kMachineClasses, TypeLibraryKey())) {
    EXPECT_EQ(UnRegisterTypeLib(LIBID_KESTRUNELib, 1, 0, 0, sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32), S_OK);
  }
}

// Objects made in this single-threaded apartment, called from a
// multithreaded one through proxies the type library marshaller makes,
// while this thread answers the calls. Runs last, after the checks that
// nothing of ours is registered.
TEST(RegistrationFree, InterfaceMarshalledToAMultithreadedApartmentAnswersEveryMethod) {
  std::vector<ComPtr<IKestrune>> objects;
  std::vector<IStream*> streams;
  for (std::size_t i = 0; i < InterfaceCases().size(); ++i) {
    objects.push_back(CreateByClsid(CLSID_Kestrune));
    ASSERT_TRUE(objects.back());
    IStream* stream = nullptr;
    ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(IID_IKestrune, objects.back().Get(), &stream), S_OK);
    streams.push_back(stream);
  }
  const HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(done, nullptr);
  std::vector<std::string> results;
  std::vector<bool> proxied;
  std::thread caller([&] {
    {
      platform::ComApartment apartment(platform::ComApartment::Kind::MultiThreaded);
      for (std::size_t i = 0; i < streams.size(); ++i) {
        ComPtr<IKestrune> proxy;
        if (FAILED(CoGetInterfaceAndReleaseStream(streams[i], IID_IKestrune, proxy.OutVoid()))) {
          results.push_back("not unmarshalled");
          proxied.push_back(false);
          continue;
        }
        proxied.push_back(proxy.Get() != objects[i].Get());
        results.push_back(InterfaceCases()[i].run(*proxy.Get()));
      }
    }
    SetEvent(done);
  });
  while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  caller.join();
  CloseHandle(done);
  RemoveWhatWinesMarshallerRegistered();
  ASSERT_EQ(results.size(), InterfaceCases().size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    EXPECT_TRUE(proxied[i]) << InterfaceCases()[i].name;
    EXPECT_EQ(results[i], ExpectedThroughProxy(InterfaceCases()[i].expected)) << InterfaceCases()[i].name;
  }
}

}  // namespace
}  // namespace kestrune::test
