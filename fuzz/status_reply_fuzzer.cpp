// Any bytes through the GetStatus sequence (ReadTaskStatus, ReadTaskId,
// WbxmlToXml, ExtractData) on one engine, as the component runs it. A reply
// that does not load must leave the engine able to read the next good one.
#include <cstddef>
#include <cstdint>

#include "engine/wbxml_converter.h"
#include "fuzz/fuzz_support.h"
#include "platform/errors.h"

namespace kestrune::fuzz {
namespace {

constexpr ULONG kUnwritten = 0xDEADBEEF;

// The reply of task 7 at progress 50.
const ByteString& GoodReply() {
  static const ByteString reply(
      "\x02\x81\x0F\x6A\x00\x4B\x71\x75\x5A\xC3\x01\x37\x01\x5C\x6C\x68\x7C\xC3\x02\x35\x30\x01\x01\x01\x01\x01\x01\x01",
      28);
  return reply;
}

const BYTE* Bytes(const ByteString& bytes) { return reinterpret_cast<const BYTE*>(bytes.data()); }

// GetStatus without the interface: the first failing step ends it. Returns
// the first step's result.
HRESULT GetStatus(CWbxmlConverter& engine, const BYTE* bytes, std::int32_t count) {
  ULONG value = kUnwritten;
  HRESULT statusHr = E_FAIL;
  try {
    statusHr = engine.ReadTaskStatus(bytes, count, &value);
    KESTRUNE_FUZZ_CHECK(statusHr == S_OK || statusHr == E_FAIL);
    if (statusHr != S_OK) {
      KESTRUNE_FUZZ_CHECK(value == kUnwritten);
      return statusHr;
    }
    ULONG id = kUnwritten;
    const HRESULT idHr = engine.ReadTaskId(bytes, count, &id);
    if (FAILED(idHr)) {
      KESTRUNE_FUZZ_CHECK(id == kUnwritten);
      return statusHr;
    }
    KESTRUNE_FUZZ_CHECK(idHr == S_OK);
    UniqueBstr xml;
    const std::size_t openBefore = engine.OpenElements().size();
    const HRESULT textHr = engine.WbxmlToXml(bytes, count, nullptr, xml.Out());
    // The same bytes decoded twice already (their text loads when a Data cut
    // drops unclosed elements); this decode fails only when the names those
    // runs left open leave no room under the bound, and then changes nothing.
    KESTRUNE_FUZZ_CHECK(textHr == S_OK || (textHr == E_FAIL && openBefore > 0 &&
                                           engine.OpenElements().size() == openBefore && xml.Get() == nullptr));
    if (textHr != S_OK) return statusHr;
    KESTRUNE_FUZZ_CHECK(xml.Get() != nullptr && IsCleanUtf16(xml.View()));
    ScopedVariant data;
    KESTRUNE_FUZZ_CHECK(engine.ExtractData(bytes, count, data.Get()) == S_OK);
    ByteString payload;
    KESTRUNE_FUZZ_CHECK(data.Ref().vt == VT_EMPTY || BytesOf(data.Ref(), &payload));
  } catch (const HResultException&) {
    // What the interface method reports as E_CAUGHT_EXCEPTION.
  }
  return statusHr;
}

// The most elements the good reply holds open at once.
constexpr std::size_t kGoodReplyDepth = 7;

// The good reply reads unless the names the input left open leave no room
// for its elements, which fails its decode by design.
void ExpectGoodReplyRead(CWbxmlConverter& engine) {
  if (engine.OpenElements().size() + kGoodReplyDepth > CWbxmlConverter::kMaxOpenElements) return;
  const ByteString& reply = GoodReply();
  const auto count = static_cast<std::int32_t>(reply.size());
  ULONG value = kUnwritten;
  ULONG id = kUnwritten;
  KESTRUNE_FUZZ_CHECK(engine.ReadTaskStatus(Bytes(reply), count, &value) == S_OK && value == 50);
  KESTRUNE_FUZZ_CHECK(engine.ReadTaskId(Bytes(reply), count, &id) == S_OK && id == 7);
}

}  // namespace
}  // namespace kestrune::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrune;
  fuzz::EnterApartment();
  fuzz::EngineScope scope;
  CWbxmlConverter& engine = scope.Get();
  if (fuzz::GetStatus(engine, data, static_cast<std::int32_t>(size)) != S_OK) fuzz::ExpectGoodReplyRead(engine);
  return 0;
}
