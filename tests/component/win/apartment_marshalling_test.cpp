// Calls across apartments: an object made in one thread's apartment, its
// interface marshalled (through a stream, and through the Global Interface
// Table) to a thread of the other kind and every method of IKestrune and of
// IKestruneScript called there with byte arrays, through the type library's
// marshaller. Each result equals that of the same calls made directly on
// another object in the creating apartment.
#include <windows.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/apartment.h"
#include "tests/component/interface_cases.h"
#include "tests/component/win/script_support.h"

namespace kestrune::test {
namespace {

using Kind = platform::ComApartment::Kind;
using Results = std::vector<std::string>;

// Runs a fixed list of calls on two objects of the same class and compares the results as text,
// entry by entry. ExpectSameAcross starts a creating thread, runs the list directly on one object
// and hands the other to CallFromOtherApartment, which marshals its interface to a worker thread
// and runs the same list there. Meanwhile the creating thread waits in WaitServing, since calls on
// an object in a single-threaded apartment are carried out by that very thread. A call list must
// therefore give the same texts whatever thread it runs on.
constexpr const char* kSid = "<SID>7</SID>";
constexpr const char* kReplyWithData =
    "02 81 0F 6A 00 4B 71 75 5A C3 01 37 01 5C 6C 68 7C C3 02 35 30 01 01 01 4C C3 03 0A 0B 0C 01 01 01 01 01";

// Two cases read what a failing GetStatus leaves of the values its caller
// put in its [out] parameters. Marshalling carries no [out]-only value in,
// so across apartments the caller sees zeros there; those cases are left out.
bool ReadsCallersOutValues(const InterfaceCase& each) {
  // The cases are matched by name, so a renamed case has to be renamed here too, or it would run
  // across apartments and differ there.
  const std::string name = each.name;
  return name == "StatusReplyWithoutIdKeepsTheProgressValue" || name == "StatusReplyEmptyVariant";
}

Results CallEveryKestruneMethod(IKestrune& kestrune) {
  Results results;
  for (const InterfaceCase& each : InterfaceCases()) {
    if (!ReadsCallersOutValues(each)) results.push_back(each.run(kestrune));
  }
  // All cases share one object; SetVersion comes after them, so that the version it sets cannot
  // change their results.
  results.push_back(std::to_string(kestrune.SetVersion(3)));
  return results;
}

// A failed call gives its code alone, E_FAIL as "failed -2147467259", and the value is not read.
// S_OK and S_FALSE both lead to the value's text.
std::string Result(HRESULT hr, const VARIANT& value) {
  return FAILED(hr) ? "failed " + std::to_string(hr) : ValueText(value);
}

std::string LastErrorDescription() {
  ComPtr<IErrorInfo> error;
  // GetErrorInfo takes the calling thread's error object and clears it, so a second call would
  // find none.
  if (GetErrorInfo(0, error.Out()) != S_OK) return "no error object";
  UniqueBstr description;
  error->GetDescription(description.Out());
  return Ascii(description.View());
}

// Every method of the script class and of what it returns, with byte arrays.
Results CallEveryScriptMethod(IKestruneScript& script) {
  Results r;
  const auto call = [&r](HRESULT hr, ScopedVariant& value) { r.push_back(Result(hr, value.Ref())); };
  {
    ScopedVariant v;
    call(script.ConvertToWBXML(Bstr("<Vornal><Execute><Cancel/></Execute></Vornal>").Get(), v.Get()), v);
  }
  {
    UniqueBstr xml;
    const HRESULT hr = script.ConvertToXML(ByteArray(Hex("02 81 0F 6A 00 4B 5A C3 02 31 32 01 01")), xml.Out());
    r.push_back(FAILED(hr) ? "failed" : Ascii(xml.View()));
  }
  {
    ScopedVariant v;
    call(script.CreateExecutePackage(Bstr("<ListDataOwners/>").Get(), v.Get()), v);
  }
  {
    ScopedVariant v;
    call(script.CreateGetStatusPackage(Long(300), v.Get()), v);
  }
  {
    ScopedVariant v;
    call(script.CreateRequestDataPackage(Bstr(kSid).Get(), Text("3"), v.Get()), v);
  }
  {
    ComPtr<IKestruneSupplyStep> step;
    // 259 is three above the 256 that leave no room for payload, so the five bytes do not fit one
    // package and a remainder is left. The step is an object too: its properties are read through
    // a proxy of its own.
    r.push_back(std::to_string(script.CreateSupplyDataPackage(
        Bstr(kSid).Get(), Long(3), ByteArray(Hex("AA BB CC DD EE")), Long(259), step.Out())));
    ScopedVariant package, remainder;
    if (step) {
      call(step->get_Package(package.Get()), package);
      call(step->get_Remainder(remainder.Get()), remainder);
    }
  }
  {
    ComPtr<IKestrunePackages> packages;
    // 300 leaves 44 bytes of payload a package, so 100 bytes make three: 44, 44 and 12. Item
    // counts from 0.
    r.push_back(std::to_string(script.SupplyDataPackages(Bstr(kSid).Get(), Long(3), ByteArray(ByteString(100, 'x')),
                                                         Long(300), packages.Out())));
    LONG count = 0;
    if (packages && packages->get_Count(&count) == S_OK) {
      r.push_back("count " + std::to_string(count));
      for (LONG i = 0; i < count; ++i) {
        ScopedVariant package;
        call(packages->Item(Long(i), package.Get()), package);
      }
      ComPtr<IUnknown> unknown;
      ComPtr<IEnumVARIANT> enumerator;
      if (packages->get__NewEnum(unknown.Out()) == S_OK &&
          unknown->QueryInterface(IID_IEnumVARIANT, enumerator.OutVoid()) == S_OK) {
        ScopedVariant first;
        ULONG fetched = 0;
        call(enumerator->Next(1, first.Get(), &fetched), first);
      }
    }
  }
  {
    ComPtr<IKestruneStatus> status;
    r.push_back(std::to_string(script.GetStatus(ByteArray(Hex(kReplyWithData)), status.Out())));
    if (status) {
      ScopedVariant id, progress, data;
      UniqueBstr xml;
      call(status->get_TaskId(id.Get()), id);
      call(status->get_Progress(progress.Get()), progress);
      r.push_back(status->get_Xml(xml.Out()) == S_OK ? Ascii(xml.View()) : "failed");
      call(status->get_Data(data.Get()), data);
    }
  }
  r.push_back(std::to_string(script.SetVersion(Long(1))));
  {
    LONG count = 0;
    r.push_back(std::to_string(script.ByteCount(ByteArray("abc"), &count)) + " " + std::to_string(count));
    UniqueBstr hex;
    r.push_back(script.BytesToHex(ByteArray(Hex("0A FF")), hex.Out()) == S_OK ? Ascii(hex.View()) : "failed");
    ScopedVariant bytes, numbers, fromNumbers;
    call(script.HexToBytes(Bstr("01 02").Get(), bytes.Get()), bytes);
    const HRESULT hr = script.BytesToArray(ByteArray(Hex("05 06")), numbers.Get());
    r.push_back(std::to_string(hr) + " vt " + std::to_string(numbers.Ref().vt));
    UniqueBstr back;
    r.push_back(script.BytesToHex(numbers.Ref(), back.Out()) == S_OK ? Ascii(back.View()) : "failed");
  }
  {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    // The thread id in the name keeps the direct and the marshalled run, which are on different
    // threads, from sharing a file. The path is not put in the results, where it would differ.
    const UniqueBstr path =
        UniqueBstr::Copy(std::wstring(folder) + L"kestrune_marshal_" + std::to_wstring(GetCurrentThreadId()));
    r.push_back(std::to_string(script.WriteFile(path.Get(), ByteArray(Hex("02 81 0F")))));
    ScopedVariant read;
    call(script.ReadFile(path.Get(), read.Get()), read);
    DeleteFileW(path.Get());
  }
  {
    ScopedVariant v;
    r.push_back(std::to_string(script.CreateGetStatusPackage(Long(-1), v.Get())) + " " + LastErrorDescription());
  }
  ComPtr<IDispatch> dispatch;
  if (script.QueryInterface(IID_IDispatch, dispatch.OutVoid()) == S_OK) {
    r.push_back(LateValue(*dispatch.Get(), L"CreateExecutePackage", {Text("<ListDataOwners/>")}));
  }
  return r;
}

enum class Way { Stream, GlobalInterfaceTable };

// Waits for the worker; an STA keeps serving the calls that reach it.
void WaitServing(HANDLE done, Kind kind) {
  // Calls to an object in a single-threaded apartment arrive as messages to its thread. A plain
  // wait would leave them undelivered, and the worker would wait for an answer for ever;
  // CoWaitForMultipleHandles delivers them while it waits. A multithreaded apartment takes calls
  // on other threads, so there blocking does no harm.
  if (kind == Kind::SingleThreaded) {
    DWORD index = 0;
    CoWaitForMultipleHandles(0, INFINITE, 1, &done, &index);
  } else {
    WaitForSingleObject(done, INFINITE);
  }
}

// Calls run on object from a new thread in an apartment of kind other,
// the interface passed there the given way.
template <class Interface, class Run>
Results CallFromOtherApartment(Interface* object, REFIID iid, Way way, Kind own, Kind other, Run run) {
  Results results;
  IStream* stream = nullptr;
  ComPtr<IGlobalInterfaceTable> table;
  DWORD cookie = 0;
  if (way == Way::Stream) {
    // Marshalling has to happen on this thread, in the apartment of object. EXPECT_EQ is used
    // because ASSERT_EQ cannot return from a function with a result.
    EXPECT_EQ(CoMarshalInterThreadInterfaceInStream(iid, object, &stream), S_OK);
  } else {
    EXPECT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER, IID_IGlobalInterfaceTable,
                               table.OutVoid()),
              S_OK);
    if (table) {
      EXPECT_EQ(table->RegisterInterfaceInGlobal(object, iid, &cookie), S_OK);
    }
  }
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread worker([&] {
    {
      // Declared before passed, so the proxy is released while the apartment still exists.
      platform::ComApartment apartment(other);
      ComPtr<Interface> passed;
      // The stream serves for one unmarshalling and is released by it; the table entry lasts until
      // it is revoked below.
      const HRESULT hr = way == Way::Stream ? CoGetInterfaceAndReleaseStream(stream, iid, passed.OutVoid())
                                            : table->GetInterfaceFromGlobal(cookie, iid, passed.OutVoid());
      if (hr != S_OK) {
        results.push_back("not unmarshalled: " + std::to_string(hr));
      } else {
        results = run(*passed.Get());
        // The object's own pointer would mean that no proxy stands between the threads. The extra
        // entry makes the list longer than the direct one, so the size check in ExpectSameAcross
        // fails.
        if (passed.Get() == object) results.push_back("not a proxy");
      }
    }
    // Set after the block ends, because releasing the proxy and leaving the apartment can still
    // call into the creating thread, which serves calls until this signal and no longer during
    // join.
    SetEvent(done);
  });
  WaitServing(done, own);
  worker.join();
  CloseHandle(done);
  if (table) table->RevokeInterfaceFromGlobal(cookie);
  return results;
}

struct Passage {
  const char* name;
  Way way;
  Kind own;
  Kind other;
};

constexpr Passage kPassages[] = {
    {"StreamFromSingleToMultiThreaded", Way::Stream, Kind::SingleThreaded, Kind::MultiThreaded},
    {"TableFromSingleToMultiThreaded", Way::GlobalInterfaceTable, Kind::SingleThreaded, Kind::MultiThreaded},
    {"StreamFromMultiToSingleThreaded", Way::Stream, Kind::MultiThreaded, Kind::SingleThreaded},
    {"TableFromMultiToSingleThreaded", Way::GlobalInterfaceTable, Kind::MultiThreaded, Kind::SingleThreaded},
};

void PrintTo(const Passage& passage, std::ostream* out) { *out << passage.name; }

class AcrossApartments : public testing::TestWithParam<Passage> {};

// In a thread of its own, so that each passage starts from its own kind.
template <class Interface, class Run>
void ExpectSameAcross(const Passage& passage, ComPtr<Interface> (*create)(), REFIID iid, Run run) {
  Results direct, passed;
  std::thread creator([&] {
    platform::ComApartment apartment(passage.own);
    // Two objects, so that state left by the direct run, such as the version, cannot reach the
    // marshalled one.
    const ComPtr<Interface> forDirectCalls = create();
    const ComPtr<Interface> forPassing = create();
    if (!forDirectCalls || !forPassing) return;
    direct = run(*forDirectCalls.Get());
    passed = CallFromOtherApartment(forPassing.Get(), iid, passage.way, passage.own, passage.other, run);
  });
  creator.join();
  ASSERT_FALSE(direct.empty());
  // Sizes are compared first because the loop indexes passed by the length of direct.
  ASSERT_EQ(passed.size(), direct.size());
  for (std::size_t i = 0; i < direct.size(); ++i) EXPECT_EQ(passed[i], direct[i]) << "call " << i;
}

TEST_P(AcrossApartments, EveryIKestruneMethodGivesTheDirectResults) {
  ExpectSameAcross<IKestrune>(GetParam(), NewKestruneByProgId, IID_IKestrune, CallEveryKestruneMethod);
}

TEST_P(AcrossApartments, EveryScriptMethodGivesTheDirectResults) {
  ExpectSameAcross<IKestruneScript>(GetParam(), NewScript, IID_IKestruneScript, CallEveryScriptMethod);
}

INSTANTIATE_TEST_SUITE_P(Passages, AcrossApartments, testing::ValuesIn(kPassages), CaseName());

}  // namespace
}  // namespace kestrune::test
