// differential_runner MODULE OUTPUT [--only N] [--full]
// Runs the generated cases through the module's class factory, each on a new
// object, and writes one canonical line per case to OUTPUT; the same build
// of this program on another target must write the same file.
// --only N: just case N. --full: values are not shortened.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kestrune.h"
#include "platform/apartment.h"
#include "platform/com.h"
#include "platform/com_ptr.h"
#include "platform/shared_library.h"
#include "platform/unique_resource.h"
#include "tests/differential/case_generator.h"
#include "tests/differential/case_runner.h"

namespace {

using namespace kestrune;
using namespace kestrune::differential;

int Fail(const char* message, const char* detail) {
  std::fprintf(stderr, "differential_runner: %s%s\n", message, detail);
  return 1;
}

int Run(const char* modulePath, const char* outputPath, long only, bool full) {
  const platform::SharedLibrary module(modulePath);
  using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
  using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
  const auto getClassObject = module.Symbol<GetClassObject>("DllGetClassObject");
  const auto canUnloadNow = module.Symbol<CanUnloadNow>("DllCanUnloadNow");
  if (getClassObject == nullptr || canUnloadNow == nullptr) return Fail("cannot load ", modulePath);
  const UniqueResource<std::FILE, std::fclose> output(std::fopen(outputPath, "wb"));
  if (!output) return Fail("cannot write ", outputPath);

  const Rendering rendering{full};
  CaseGenerator generator(kCasesStart);
  {
    ComPtr<IClassFactory> factory;
    if (FAILED(getClassObject(CLSID_Kestrune, IID_IClassFactory, factory.OutVoid()))) {
      return Fail("no class factory in ", modulePath);
    }
    for (std::uint32_t index = 0; index < kCaseCount; ++index) {
      const Case testCase = generator.Next(index);
      if (only >= 0 && index != static_cast<std::uint32_t>(only)) continue;
      ComPtr<IKestrune> kestrune;
      const HRESULT hr = factory->CreateInstance(nullptr, IID_IKestrune, kestrune.OutVoid());
      std::string line = std::to_string(index) + '\t' + testCase.shape + '\t';
      line +=
          FAILED(hr) ? "CreateInstance failed " + rendering.Result(hr) : RunCase(*kestrune.Get(), testCase, rendering);
      line += '\n';
      // Flushed case by case: after a crash the file ends with the last case that finished.
      if (std::fwrite(line.data(), 1, line.size(), output.get()) != line.size() || std::fflush(output.get()) != 0) {
        return Fail("cannot write ", outputPath);
      }
    }
  }
  // Every object and the factory are released: the module must be free to go.
  const std::string last = "end\tDllCanUnloadNow " + rendering.Result(canUnloadNow()) + '\n';
  if (only < 0 && std::fwrite(last.data(), 1, last.size(), output.get()) != last.size()) {
    return Fail("cannot write ", outputPath);
  }
  return std::fflush(output.get()) == 0 ? 0 : Fail("cannot write ", outputPath);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Fail("usage: differential_runner MODULE OUTPUT [--only N] [--full]", "");
  long only = -1;
  bool full = false;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--full") == 0) {
      full = true;
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = std::strtol(argv[++i], nullptr, 10);
    } else {
      return Fail("unknown argument ", argv[i]);
    }
  }
  const platform::ComApartment apartment;
  return Run(argv[1], argv[2], only, full);
}
