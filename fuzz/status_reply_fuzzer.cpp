// Any bytes through GetStatus as the component runs it (ReadStatusReply),
// checked against the sequence it stands for (ReadTaskStatus, ReadTaskId,
// WbxmlToXml, ExtractData up to the first failure) on a second engine: the
// same result, outputs and open-element stack. A reply that does not load
// must leave the engine able to read the next good one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/wbxml_converter.h"
#include "fuzz/fuzz_support.h"
#include "platform/errors.h"

namespace kestrune::fuzz {
namespace {

constexpr ULONG kUnwritten = 0xDEADBEEF;

// The reply of task 7 at progress 50.
const ByteString& GoodReply() {
  static const ByteString reply(
      "\x02\x81\x0F\x6A\x00\x4B\x71\x75\x5A\xC3\x01\x37\x01\x5C\x6C\x68\x7C\xC3\x02\x35\x30\x01\x01\x01\x01\x01\x01"
      "\x01",
      28);
  return reply;
}

const BYTE* Bytes(const ByteString& bytes) { return reinterpret_cast<const BYTE*>(bytes.data()); }

// What one GetStatus gave.
struct Outcome {
  HRESULT hr = E_FAIL;
  ULONG id = kUnwritten;
  ULONG value = kUnwritten;
  UniqueBstr xml;
  ScopedVariant data;
  std::vector<std::string> openAfter;
};

// The sequence, the first failing step ending it; an exception is what the
// interface method reports as E_CAUGHT_EXCEPTION.
HRESULT RunSteps(CWbxmlConverter& engine, const BYTE* bytes, std::int32_t count, Outcome& out) {
  return CatchingEveryException([&] {
    HRESULT hr = engine.ReadTaskStatus(bytes, count, &out.value);
    if (SUCCEEDED(hr)) hr = engine.ReadTaskId(bytes, count, &out.id);
    if (SUCCEEDED(hr)) hr = engine.WbxmlToXml(bytes, count, nullptr, out.xml.Out());
    if (SUCCEEDED(hr)) hr = engine.ExtractData(bytes, count, out.data.Get());
    return hr;
  });
}

HRESULT RunOneCall(CWbxmlConverter& engine, const BYTE* bytes, std::int32_t count, Outcome& out) {
  return CatchingEveryException(
      [&] { return engine.ReadStatusReply(bytes, count, &out.id, &out.value, out.xml.Out(), out.data.Get()); });
}

bool SamePayload(const VARIANT& a, const VARIANT& b) {
  if (a.vt != b.vt) return false;
  if (a.vt == VT_EMPTY) return true;
  const std::optional<ByteString> left = ByteArrayContents(a);
  return left && left == ByteArrayContents(b);
}

void ExpectSameOutcome(const Outcome& call, const Outcome& steps) {
  KESTRUNE_FUZZ_CHECK(call.hr == steps.hr);
  KESTRUNE_FUZZ_CHECK(call.id == steps.id && call.value == steps.value);
  KESTRUNE_FUZZ_CHECK((call.xml.Get() == nullptr) == (steps.xml.Get() == nullptr));
  KESTRUNE_FUZZ_CHECK(call.xml.Get() == nullptr || call.xml.View() == steps.xml.View());
  KESTRUNE_FUZZ_CHECK(call.xml.Get() == nullptr || IsCleanUtf16(call.xml.View()));
  KESTRUNE_FUZZ_CHECK(SamePayload(call.data.Ref(), steps.data.Ref()));
  KESTRUNE_FUZZ_CHECK(call.openAfter == steps.openAfter);
}

// The most elements the good reply holds open at once.
constexpr std::size_t kGoodReplyDepth = 7;

// The good reply reads unless the names the input left open leave no room
// for its elements, which fails its decode by design.
void ExpectGoodReplyRead(CWbxmlConverter& engine) {
  if (engine.OpenElements().size() + kGoodReplyDepth > CWbxmlConverter::kMaxOpenElements) return;
  const ByteString& reply = GoodReply();
  Outcome read;
  KESTRUNE_FUZZ_CHECK(RunOneCall(engine, Bytes(reply), static_cast<std::int32_t>(reply.size()), read) == S_OK);
  KESTRUNE_FUZZ_CHECK(read.value == 50 && read.id == 7);
}

}  // namespace
}  // namespace kestrune::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrune;
  fuzz::EnterApartment();
  fuzz::EngineScope callScope;
  fuzz::BasicEngineScope<1> stepsScope;
  CWbxmlConverter& engine = callScope.Get();
  const auto count = static_cast<std::int32_t>(size);
  fuzz::Outcome call;
  call.hr = fuzz::RunOneCall(engine, data, count, call);
  call.openAfter = engine.OpenElements();
  fuzz::Outcome steps;
  steps.hr = fuzz::RunSteps(stepsScope.Get(), data, count, steps);
  steps.openAfter = stepsScope.Get().OpenElements();
  fuzz::ExpectSameOutcome(call, steps);
  if (call.hr != S_OK) fuzz::ExpectGoodReplyRead(engine);
  return 0;
}
