// binding_overhead: the same call through IKestrune and through the flat C
// API of one loaded module, on the same input, in turns.
//
//   binding_overhead MODULE XMLFILE [SECONDS]
//     MODULE: the built libkestrune64.so or Kestrune64.dll; XMLFILE: a UTF-8 document. Times
//     Encode (the document), Decode (its WBXML) and GetStatusPackage (task 5)
//     through each interface, one untimed call of each first, alternating
//     until SECONDS (default 1) have passed per path; each call's outputs are
//     freed inside its time. Prints "path NAME INTERFACE SECONDS" with the
//     median call, INTERFACE "com" or "c". bench/binding_overhead.py reads it.
//     Exits 1 when a call fails or the two interfaces give other bytes.
#include <kestrune.h>
#include <kestrune/kestrune_c.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/byte_array.h"
#include "engine/utf8.h"
#include "platform/apartment.h"
#include "platform/automation_holders.h"
#include "platform/com_ptr.h"
#include "platform/shared_library.h"

namespace kestrune::bench {
namespace {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Seconds(const std::function<bool()>& call, bool& ok) {
  const auto start = std::chrono::steady_clock::now();
  ok = call() && ok;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times com and c in turns; prints both medians.
bool TimePath(const char* name, double budget, const std::function<bool()>& com, const std::function<bool()>& c) {
  bool ok = com() && c();
  std::vector<double> comTimes;
  std::vector<double> cTimes;
  const auto start = std::chrono::steady_clock::now();
  while (comTimes.size() < 5 ||
         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < budget) {
    comTimes.push_back(Seconds(com, ok));
    cTimes.push_back(Seconds(c, ok));
  }
  std::printf("path %s com %.9f\npath %s c %.9f\n", name, Median(comTimes), name, Median(cTimes));
  return ok;
}

std::vector<BYTE> BytesOf(const VARIANT& array) {
  std::vector<BYTE> bytes;
  SafeArrayDataAccess access(array.parray);
  LONG upper = -1;
  if (access.Ok() && SUCCEEDED(SafeArrayGetUBound(array.parray, 1, &upper))) {
    bytes.assign(access.Data(), access.Data() + upper + 1);
  }
  return bytes;
}

// The C API's functions, from the module.
struct CApi {
  explicit CApi(const platform::SharedLibrary& module)
      : create(module.Symbol<decltype(&kestrune_session_create)>("kestrune_session_create")),
        destroy(module.Symbol<decltype(&kestrune_session_destroy)>("kestrune_session_destroy")),
        encode(module.Symbol<decltype(&kestrune_encode)>("kestrune_encode")),
        decode(module.Symbol<decltype(&kestrune_decode)>("kestrune_decode")),
        getStatus(module.Symbol<decltype(&kestrune_get_status_package)>("kestrune_get_status_package")),
        release(module.Symbol<decltype(&kestrune_free)>("kestrune_free")) {}
  bool Found() const { return create && destroy && encode && decode && getStatus && release; }

  decltype(&kestrune_session_create) create;
  decltype(&kestrune_session_destroy) destroy;
  decltype(&kestrune_encode) encode;
  decltype(&kestrune_decode) decode;
  decltype(&kestrune_get_status_package) getStatus;
  decltype(&kestrune_free) release;
};

int Run(const char* modulePath, const char* xmlPath, double budget) {
  std::ifstream file(xmlPath, std::ios::binary);
  const std::string xml((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const platform::SharedLibrary module(modulePath);
  using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
  const auto getClassObject = module.Symbol<GetClassObject>("DllGetClassObject");
  const CApi api(module);
  if (xml.empty() || getClassObject == nullptr || !api.Found()) {
    std::fprintf(stderr, "binding_overhead: no input in %s, or %s lacks an entry point\n", xmlPath, modulePath);
    return 1;
  }
  ComPtr<IClassFactory> factory;
  ComPtr<IKestrune> kestrune;
  if (FAILED(getClassObject(CLSID_Kestrune, IID_IClassFactory, factory.OutVoid())) ||
      FAILED(factory->CreateInstance(nullptr, IID_IKestrune, kestrune.OutVoid()))) {
    std::fprintf(stderr, "binding_overhead: no IKestrune\n");
    return 1;
  }
  kestrune_session* session = nullptr;
  if (api.create(&session) != KESTRUNE_S_OK) return 1;

  const UniqueBstr text = AllocateUtf16(xml);
  ScopedVariant stream;
  if (kestrune->ConvertToWBXML(text.Get(), stream.Get()) != S_FALSE) return 1;
  const std::vector<BYTE> wbxml = BytesOf(stream.Ref());

  // The C API gives the bytes and text the COM interface gives.
  bool same = false;
  {
    uint8_t* bytes = nullptr;
    size_t size = 0;
    char* decoded = nullptr;
    size_t decodedSize = 0;
    same = api.encode(session, xml.data(), xml.size(), &bytes, &size) == KESTRUNE_S_FALSE &&
           std::vector<BYTE>(bytes, bytes + size) == wbxml &&
           api.decode(session, wbxml.data(), wbxml.size(), &decoded, &decodedSize) == KESTRUNE_S_OK &&
           std::string(decoded, decodedSize) == xml;
    api.release(bytes);
    api.release(decoded);
  }
  if (!same) {
    std::fprintf(stderr, "binding_overhead: the C API's bytes or text differ from the COM interface's\n");
    return 1;
  }

  bool ok = TimePath(
      "Encode", budget,
      [&] {
        VARIANT out;
        VariantInit(&out);
        const bool done = kestrune->ConvertToWBXML(text.Get(), &out) == S_FALSE;
        VariantClear(&out);
        return done;
      },
      [&] {
        uint8_t* out = nullptr;
        size_t size = 0;
        const bool done = api.encode(session, xml.data(), xml.size(), &out, &size) == KESTRUNE_S_FALSE;
        api.release(out);
        return done;
      });
  ScopedVariant input;
  if (FAILED(BytesToVariant(wbxml.data(), static_cast<std::int32_t>(wbxml.size()), input.Get()))) return 1;
  ok = TimePath(
           "Decode", budget,
           [&] {
             BSTR out = nullptr;
             const bool done = kestrune->ConvertToXML(input.Ref(), &out) == S_OK;
             SysFreeString(out);
             return done;
           },
           [&] {
             char* out = nullptr;
             size_t size = 0;
             const bool done = api.decode(session, wbxml.data(), wbxml.size(), &out, &size) == KESTRUNE_S_OK;
             api.release(out);
             return done;
           }) &&
       ok;
  ok = TimePath(
           "GetStatusPackage", budget,
           [&] {
             VARIANT out;
             VariantInit(&out);
             const bool done = kestrune->CreateGetStatusPackage(5, &out) == S_FALSE;
             VariantClear(&out);
             return done;
           },
           [&] {
             uint8_t* out = nullptr;
             size_t size = 0;
             const bool done = api.getStatus(session, 5, &out, &size) == KESTRUNE_S_FALSE;
             api.release(out);
             return done;
           }) &&
       ok;
  api.destroy(session);
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace kestrune::bench

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: binding_overhead MODULE XMLFILE [SECONDS]\n");
    return 2;
  }
  // The COM interface's objects need an apartment; the C API's calls need none.
  const kestrune::platform::ComApartment apartment;
  return kestrune::bench::Run(argv[1], argv[2], argc > 3 ? std::atof(argv[3]) : 1.0);
}
