// Any text through XmlToWbxml, the bytes taken as UTF-16 code units or as
// UTF-8, on an engine whose document streams where the target's can and on
// one that always goes through the tree: the same result, bytes and
// recorded names. A text that fails must leave the engine able to convert
// the next well-formed one.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/utf8.h"
#include "engine/wbxml_converter.h"
#include "engine/wbxml_framing.h"
#include "fuzz/fuzz_support.h"
#include "platform/errors.h"
#include "tests/tree_only_document.h"

namespace kestrune::fuzz {
namespace {

bool StartsWithHeader(const ByteString& stream) {
  return stream.size() >= wbxml::kHeaderSize && std::memcmp(stream.data(), wbxml::kHeader, wbxml::kHeaderSize) == 0;
}

// HRESULT of XmlToWbxml, with the stream checked on success.
HRESULT Encode(CWbxmlConverter& engine, BSTR text, ByteString* stream) {
  VARIANT out = Sentinel();
  HRESULT hr = E_FAIL;
  try {
    hr = engine.XmlToWbxml(text, &out);
  } catch (const HResultException&) {
    // What the interface method reports as E_CAUGHT_EXCEPTION.
    hr = E_CAUGHT_EXCEPTION;
  }
  if (hr == S_FALSE) {
    std::optional<ByteString> bytes = ByteArrayContents(out);
    KESTRUNE_FUZZ_CHECK(bytes);
    *stream = std::move(*bytes);
    KESTRUNE_FUZZ_CHECK(StartsWithHeader(*stream));
    VariantClear(&out);
  } else {
    KESTRUNE_FUZZ_CHECK(hr == E_FAIL || hr == E_CAUGHT_EXCEPTION);
    KESTRUNE_FUZZ_CHECK(IsSentinel(out));
  }
  return hr;
}

// The text of an input: its bytes as UTF-16 code units (little endian) when
// the second byte is zero, as in a UTF-16 text that starts with ASCII
// markup; otherwise its bytes as UTF-8.
OleString TextOf(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || data[1] != 0) return FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  OleString units(size / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<OLECHAR>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  return units;
}

// The name ConvertToXML would give an unknown token, or null.
const OleString* UnknownName(CWbxmlConverter& engine) {
  const CTagTable* table = engine.TagTable();
  return table == nullptr ? nullptr : table->NameOf(CTagTable::kUnknownToken);
}

void ExpectSameTagTables(CWbxmlConverter& engine, CWbxmlConverter& tree) {
  KESTRUNE_FUZZ_CHECK(engine.TagTable()->Size() == tree.TagTable()->Size());
  const OleString* name = UnknownName(engine);
  const OleString* treeName = UnknownName(tree);
  KESTRUNE_FUZZ_CHECK((name == nullptr) == (treeName == nullptr));
  KESTRUNE_FUZZ_CHECK(name == nullptr || *name == *treeName);
}

void EncodeAndRecover(CWbxmlConverter& engine, CWbxmlConverter& tree, OleStringView text) {
  UniqueBstr bstr = UniqueBstr::Copy(text);
  ByteString stream;
  const HRESULT hr = Encode(engine, bstr.Get(), &stream);
  ByteString treeStream;
  KESTRUNE_FUZZ_CHECK(Encode(tree, bstr.Get(), &treeStream) == hr);
  KESTRUNE_FUZZ_CHECK(stream == treeStream);
  ExpectSameTagTables(engine, tree);
  if (hr == S_FALSE) return;
  static const UniqueBstr wellFormed = UniqueBstr::Copy(OLESTR("<Vornal><ID>12</ID></Vornal>"));
  KESTRUNE_FUZZ_CHECK(Encode(engine, wellFormed.Get(), &stream) == S_FALSE);
  KESTRUNE_FUZZ_CHECK(stream == ByteString("\x02\x81\x0F\x6A\x00\x4B\x5A\xC3\x02\x31\x32\x01\x01", 13));
}

}  // namespace
}  // namespace kestrune::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrune;
  fuzz::EnterApartment();
  fuzz::EngineScope scope;
  fuzz::BasicEngineScope<1, test::CreateTreeOnlyDocument> treeScope;
  fuzz::EncodeAndRecover(scope.Get(), treeScope.Get(), fuzz::TextOf(data, size));
  return 0;
}
