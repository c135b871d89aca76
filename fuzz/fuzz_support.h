// What the fuzz targets share: the COM apartment, the engine that serves
// every input, invariant checks that abort with a message, and the bytes of
// byte-array VARIANTs.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "dom_backends/platform_dom_document.h"
#include "engine/byte_array.h"
#include "engine/wbxml_converter.h"
#include "engine/wbxml_framing.h"
#include "platform/apartment.h"
#include "platform/automation_holders.h"
#include "platform/ole_string.h"

namespace kestrune::fuzz {

// The apartment every target runs in, entered once.
inline void EnterApartment() { static platform::ComApartment apartment; }

// The engine of one input. One engine per Slot, its documents made by
// CreateDocument, serves the whole run; when an
// input ends, the names it left open are closed and the tree it loaded is
// let go, and an engine whose tag table recorded unknown names (or whose
// document kept its tree) is made anew. What an input makes is thus freed
// before it ends, so that libFuzzer's leak check after each input reports
// real leaks only.
template <int Slot, DomDocumentPtr (*CreateDocument)() = CreatePlatformDomDocument>
class BasicEngineScope {
 public:
  BasicEngineScope() {
    if (Carried().engine == nullptr) Renew();
  }
  ~BasicEngineScope() { Restore(); }
  BasicEngineScope(const BasicEngineScope&) = delete;
  BasicEngineScope& operator=(const BasicEngineScope&) = delete;

  CWbxmlConverter& Get() { return *Carried().engine; }

 private:
  struct State {
    std::unique_ptr<CWbxmlConverter> engine;
    std::size_t freshTableSize = 0;
  };

  static State& Carried() {
    static State state;
    return state;
  }

  static void Renew() {
    State& state = Carried();
    state.engine.reset();
    state.engine = std::make_unique<CWbxmlConverter>(CreateDocument);
    const CTagTable* table = state.engine->TagTable();
    state.freshTableSize = table == nullptr ? 0 : table->Size();
  }

  // True if the engine holds what it held when new: no recorded name, no
  // loaded document.
  static bool IsFresh(CWbxmlConverter& engine) {
    const CTagTable* table = engine.TagTable();
    DomDocument* document = engine.Document();
    if (table == nullptr || table->Size() != Carried().freshTableSize || document == nullptr) return false;
    try {
      return document->FirstChild() == nullptr;
    } catch (...) {
      return false;
    }
  }

  // Closes the names left open: all at once by decoding as many END tokens,
  // then one at a time whatever that left, so the decode's result can be
  // ignored.
  static void CloseOpenElements(CWbxmlConverter& engine) {
    const std::size_t depth = engine.OpenElements().size();
    if (depth > 1) {
      const std::vector<BYTE> ends(depth, wbxml::kEnd);
      UniqueBstr xml;
      static_cast<void>(engine.WbxmlToXml(ends.data(), static_cast<std::int32_t>(depth), nullptr, xml.Out()));
    }
    while (!engine.OpenElements().empty()) engine.CloseElement();
  }

  static void Restore() {
    CWbxmlConverter& engine = *Carried().engine;
    CloseOpenElements(engine);
    if (DomDocument* document = engine.Document()) document->Unload();
    if (!IsFresh(engine)) Renew();
  }
};
using EngineScope = BasicEngineScope<0>;

#define KESTRUNE_FUZZ_CHECK(condition)                                                       \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                          \
    }                                                                                        \
  } while (false)

// The bytes of a VT_ARRAY | VT_UI1 VARIANT whose array has lower bound 0, as
// every byte array of ours has; none for any other value or an array whose
// bounds or data cannot be read.
inline std::optional<ByteString> ByteArrayContents(const VARIANT& variant) {
  if (variant.vt != (VT_ARRAY | VT_UI1) || variant.parray == nullptr) return std::nullopt;
  LONG lower = 0;
  LONG upper = -1;
  if (FAILED(SafeArrayGetLBound(variant.parray, 1, &lower)) || FAILED(SafeArrayGetUBound(variant.parray, 1, &upper)) ||
      lower != 0) {
    return std::nullopt;
  }
  SafeArrayDataAccess access(variant.parray);
  if (!access.Ok()) return std::nullopt;
  return ByteString(reinterpret_cast<const char*>(access.Data()), static_cast<std::size_t>(upper - lower + 1));
}

// A VARIANT that no operation writes: a check that it kept this value shows
// that an out-parameter was left alone.
inline VARIANT Sentinel() {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = 0x5EA1;
  return v;
}

inline bool IsSentinel(const VARIANT& v) { return v.vt == VT_I4 && v.lVal == 0x5EA1; }

// True if text has no unpaired surrogate and no NUL.
inline bool IsCleanUtf16(OleStringView text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u == 0) return false;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

}  // namespace kestrune::fuzz
