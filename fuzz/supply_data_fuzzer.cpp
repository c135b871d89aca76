// BuildSupplyDataPackage with a fragment, ID, dwMaxObjSize and payload chosen
// by the input, called again with the remainder for a few rounds. On success
// the package carries the chunk and pvarData holds exactly the remainder; on
// failure pvarData holds exactly what the caller passed and pvarWbxml is not
// written; after a failure the engine still builds a good package. The first
// call of each shape of package (no chunk, whole payload, split) is made a
// second time with the same payload, which may build from the package the
// first one kept: the same package and remainder.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/utf8.h"
#include "engine/wbxml_converter.h"
#include "engine/wbxml_framing.h"
#include "fuzz/fragment_generator.h"
#include "fuzz/fuzz_support.h"
#include "platform/errors.h"

namespace kestrune::fuzz {
namespace {

constexpr int kMaxCalls = 4;
constexpr std::int32_t kMaxPayload = 20'000;

OleString ChooseXml(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
    case 1: {
      OleString xml = GenerateFragment(input);
      return u"<SID>" + xml + u"</SID>" + GenerateFragment(input);
    }
    case 2: return GenerateFragment(input);
    default: return FromUtf8(input.ConsumeRandomLengthString(256));
  }
}

ULONG ChooseId(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0: return 0;
    case 1: return input.ConsumeIntegralInRange<ULONG>(1, 1000);
    default: return input.ConsumeIntegral<ULONG>();
  }
}

ULONG ChooseMaxObjSize(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
    case 1: return 256 + input.ConsumeIntegralInRange<ULONG>(0, 400);
    case 2: return 256 + input.ConsumeIntegralInRange<ULONG>(0, 70'000);
    default: return input.ConsumeIntegral<ULONG>();
  }
}

// n of the package split, saturated as the builder does for large sizes.
std::int64_t ChunkLimit(ULONG dwMaxObjSize) {
  return std::min<std::int64_t>(static_cast<std::int64_t>(dwMaxObjSize) - 256, INT32_MAX);
}

// The longest payload worth making for dwMaxObjSize: one byte more than the
// calls of an input can take, so that the last call still leaves a remainder.
std::int32_t PayloadLimit(ULONG dwMaxObjSize) {
  const std::int64_t perCall = std::max<std::int64_t>(ChunkLimit(dwMaxObjSize), 1);
  return static_cast<std::int32_t>(std::min<std::int64_t>(perCall * kMaxCalls + 1, kMaxPayload));
}

// What the caller passes in pvarData: nothing, an empty array, a value that
// holds no array, or a byte array of the payload, cut to limit.
void ChoosePayload(FuzzedDataProvider& input, std::int32_t limit, VARIANT* data) {
  VariantInit(data);
  switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0: return;
    case 1: BytesToVariant(nullptr, 0, data); return;
    case 2:
      data->vt = VT_I4;
      data->lVal = 42;
      return;
    default: {
      const auto length = std::min(input.ConsumeIntegralInRange<std::int32_t>(0, kMaxPayload), limit);
      std::vector<BYTE> payload = input.ConsumeBytes<BYTE>(static_cast<std::size_t>(length));
      if (payload.empty()) payload.push_back(0x4C);
      for (std::size_t i = payload.size(); i < static_cast<std::size_t>(length); ++i) {
        payload.push_back(payload[i % (i / 2 + 1)]);
      }
      BytesToVariant(payload.data(), static_cast<std::int32_t>(payload.size()), data);
    }
  }
}

// The caller's side of one call: what pvarData held before.
struct Passed {
  VARTYPE vt;
  LONG lVal;
  ByteString bytes;
};

Passed Snapshot(const VARIANT& data) {
  Passed passed{data.vt, data.vt == VT_I4 ? data.lVal : 0, {}};
  passed.bytes = ByteArrayContents(data).value_or(ByteString());
  return passed;
}

bool Holds(const VARIANT& data, const Passed& passed) {
  if (data.vt != passed.vt) return false;
  if (data.vt == VT_I4) return data.lVal == passed.lVal;
  return data.vt != (VT_ARRAY | VT_UI1) || ByteArrayContents(data) == passed.bytes;
}

// True if package holds 4C C3 mb(c), the chunk, then END.
bool CarriesChunk(const ByteString& package, const ByteString& chunk) {
  const ByteString head = ByteString("\x4C\xC3", 2) + wbxml::AppendMbUInt32(static_cast<std::int32_t>(chunk.size()));
  const ByteString framed = head + chunk + ByteString(1, '\x01');
  return package.find(framed) != ByteString::npos;
}

// A copy of what the caller passed, as ChoosePayload makes it.
void CopyPassed(const Passed& passed, VARIANT* data) {
  if (passed.vt == (VT_ARRAY | VT_UI1)) {
    BytesToVariant(reinterpret_cast<const BYTE*>(passed.bytes.data()), static_cast<std::int32_t>(passed.bytes.size()),
                   data);
  } else {
    data->vt = passed.vt;
    data->lVal = passed.lVal;
  }
}

// A call's result, its exception taken as the interface method reports it.
HRESULT Supply(CWbxmlConverter& engine, BSTR xml, ULONG id, ULONG maxObjSize, VARIANT* data, VARIANT* package) {
  try {
    return engine.BuildSupplyDataPackage(xml, id, maxObjSize, data, package);
  } catch (const HResultException&) {
    return E_CAUGHT_EXCEPTION;
  }
}

// The call made again with the same payload gives the same package and
// leaves the same remainder (data: what the first call left).
void ExpectSameAgain(CWbxmlConverter& engine, BSTR xml, ULONG id, ULONG maxObjSize, const Passed& passed,
                     const ByteString& stream, const VARIANT& data) {
  ScopedVariant again;
  CopyPassed(passed, again.Get());
  ScopedVariant package;
  KESTRUNE_FUZZ_CHECK(Supply(engine, xml, id, maxObjSize, again.Get(), package.Get()) == S_FALSE);
  KESTRUNE_FUZZ_CHECK(ByteArrayContents(package.Ref()) == stream);
  KESTRUNE_FUZZ_CHECK(Holds(again.Ref(), Snapshot(data)));
}

// The shapes of package a builder can keep apart.
enum class Shape { kNone, kNoChunk, kWhole, kSplit };

// One call; false when the build failed (after checking the failure).
// lastShape: the shape of the input's last package, updated.
bool SupplyOnce(CWbxmlConverter& engine, BSTR xml, ULONG id, ULONG maxObjSize, VARIANT* data, Shape& lastShape) {
  const Passed passed = Snapshot(*data);
  const std::int64_t length = static_cast<std::int64_t>(passed.bytes.size());
  VARIANT package = Sentinel();
  const HRESULT hr = Supply(engine, xml, id, maxObjSize, data, &package);
  const std::int64_t n = ChunkLimit(maxObjSize);
  if (n < 0 || (n == 0 && length > 0)) KESTRUNE_FUZZ_CHECK(hr == E_INVALIDARG);
  if (hr != S_FALSE) {
    KESTRUNE_FUZZ_CHECK(FAILED(hr));
    KESTRUNE_FUZZ_CHECK(Holds(*data, passed));
    KESTRUNE_FUZZ_CHECK(IsSentinel(package));
    return false;
  }
  const std::optional<ByteString> read = ByteArrayContents(package);
  KESTRUNE_FUZZ_CHECK(read);
  const ByteString& stream = *read;
  VariantClear(&package);
  KESTRUNE_FUZZ_CHECK(stream.compare(0, wbxml::kHeaderSize,
                                     ByteString(reinterpret_cast<const char*>(wbxml::kHeader), wbxml::kHeaderSize)) ==
                      0);
  const auto chunk = static_cast<std::size_t>(std::min(length, n));
  if (chunk > 0) KESTRUNE_FUZZ_CHECK(CarriesChunk(stream, passed.bytes.substr(0, chunk)));
  if (length > n) {
    KESTRUNE_FUZZ_CHECK(ByteArrayContents(*data) == passed.bytes.substr(chunk));
  } else {
    KESTRUNE_FUZZ_CHECK(data->vt == VT_EMPTY);
  }
  const Shape shape = length == 0 ? Shape::kNoChunk : length > n ? Shape::kSplit : Shape::kWhole;
  if (shape != lastShape) ExpectSameAgain(engine, xml, id, maxObjSize, passed, stream, *data);
  lastShape = shape;
  return true;
}

// A good call for another text and ID, so that every input starts with the
// same package kept.
void KeepFixedPackage(CWbxmlConverter& engine) {
  static const UniqueBstr xml = UniqueBstr::Copy(OLESTR("<SID>0</SID>"));
  ScopedVariant data;
  ScopedVariant package;
  KESTRUNE_FUZZ_CHECK(engine.BuildSupplyDataPackage(xml.Get(), 0, 300, data.Get(), package.Get()) == S_FALSE);
}

// The first call of the worked example: task 3, <SID>7</SID>, n = 3.
void ExpectWorkedPackage(CWbxmlConverter& engine) {
  static const UniqueBstr xml = UniqueBstr::Copy(OLESTR("<SID>7</SID>"));
  const BYTE payload[] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
  ScopedVariant data;
  BytesToVariant(payload, sizeof payload, data.Get());
  ScopedVariant package;
  KESTRUNE_FUZZ_CHECK(engine.BuildSupplyDataPackage(xml.Get(), 3, 259, data.Get(), package.Get()) == S_FALSE);
  KESTRUNE_FUZZ_CHECK(ByteArrayContents(package.Ref()) ==
                      ByteString("\x02\x81\x0F\x6A\x00\x4B\x53\x5A\xC3\x01\x33\x01\x72\x6F\xC3\x01\x37"
                                 "\x4C\xC3\x03\xAA\xBB\xCC\x01\x23\x01\x01\x01\x01",
                                 29));
  KESTRUNE_FUZZ_CHECK(ByteArrayContents(data.Ref()) == ByteString("\xDD\xEE", 2));
}

}  // namespace
}  // namespace kestrune::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace kestrune;
  fuzz::EnterApartment();
  fuzz::EngineScope scope;
  CWbxmlConverter& engine = scope.Get();
  FuzzedDataProvider input(bytes, size);
  const ULONG id = fuzz::ChooseId(input);
  const ULONG maxObjSize = fuzz::ChooseMaxObjSize(input);
  const UniqueBstr xml = UniqueBstr::Copy(fuzz::ChooseXml(input));
  ScopedVariant data;
  fuzz::ChoosePayload(input, fuzz::PayloadLimit(maxObjSize), data.Get());
  bool built = true;
  fuzz::Shape lastShape = fuzz::Shape::kNone;
  for (int call = 0; built && call < fuzz::kMaxCalls; ++call) {
    built = fuzz::SupplyOnce(engine, xml.Get(), id, maxObjSize, data.Get(), lastShape);
    if (data.Ref().vt == VT_EMPTY) break;
  }
  if (!built) fuzz::ExpectWorkedPackage(engine);
  fuzz::KeepFixedPackage(engine);
  return 0;
}
