// Any bytes through WbxmlToXml, without and with a data VARIANT, on one
// engine: the second run starts from the names the first left open.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/wbxml_converter.h"
#include "fuzz/fuzz_support.h"

namespace kestrune::fuzz {
namespace {

void Decode(CWbxmlConverter& engine, const BYTE* bytes, std::int32_t count, bool withData) {
  const std::vector<std::string> stackBefore = engine.OpenElements();
  UniqueBstr sentinelText = UniqueBstr::Copy(OLESTR("not written"));
  BSTR xml = sentinelText.Get();
  VARIANT data = Sentinel();
  const HRESULT hr = engine.WbxmlToXml(bytes, count, withData ? &data : nullptr, &xml);
  if (hr == S_OK) {
    KESTRUNE_FUZZ_CHECK(xml != sentinelText.Get() && xml != nullptr);
    UniqueBstr text(xml);
    KESTRUNE_FUZZ_CHECK(IsCleanUtf16(text.View()));
    KESTRUNE_FUZZ_CHECK(IsSentinel(data) || ByteArrayContents(data));
  } else {
    KESTRUNE_FUZZ_CHECK(hr == E_FAIL);
    KESTRUNE_FUZZ_CHECK(xml == sentinelText.Get());
    KESTRUNE_FUZZ_CHECK(IsSentinel(data));
    KESTRUNE_FUZZ_CHECK(engine.OpenElements() == stackBefore);
  }
  VariantClear(&data);
}

}  // namespace
}  // namespace kestrune::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrune;
  fuzz::EnterApartment();
  fuzz::EngineScope scope;
  CWbxmlConverter& engine = scope.Get();
  const auto count = static_cast<std::int32_t>(size);
  fuzz::Decode(engine, data, count, false);
  fuzz::Decode(engine, data, count, true);
  return 0;
}
