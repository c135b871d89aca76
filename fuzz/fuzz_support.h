// What the fuzz targets share: the COM apartment, the engine that lives
// across inputs, invariant checks that abort with a message, and the bytes of
// byte-array VARIANTs.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/automation_holders.h"
#include "engine/byte_array.h"
#include "engine/ole_string.h"
#include "engine/wbxml_converter.h"
#include "platform/apartment.h"

namespace kestrune::fuzz {

// The apartment every target runs in, entered once.
inline void EnterApartment() { static platform::ComApartment apartment; }

// One engine for the whole run, so that its state carries from input to
// input. It is renewed once a long run has piled up open-element names or
// recorded unknown names, which would otherwise grow without end.
inline CWbxmlConverter& CarriedEngine() {
  constexpr std::size_t kMaxOpenNames = 1024;
  constexpr std::size_t kMaxTableEntries = 1 << 14;
  static std::unique_ptr<CWbxmlConverter> engine;
  if (!engine || engine->OpenElements().size() > kMaxOpenNames || engine->TagTable() == nullptr ||
      engine->TagTable()->Size() > kMaxTableEntries) {
    engine = std::make_unique<CWbxmlConverter>();
  }
  return *engine;
}

#define KESTRUNE_FUZZ_CHECK(condition)                                                          \
  do {                                                                                          \
    if (!(condition)) {                                                                         \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                             \
    }                                                                                           \
  } while (false)

// The bytes of a VT_ARRAY | VT_UI1 VARIANT, or nothing for anything else.
inline bool BytesOf(const VARIANT& variant, ByteString* bytes) {
  if (variant.vt != (VT_ARRAY | VT_UI1) || variant.parray == nullptr) return false;
  LONG lower = 0;
  LONG upper = -1;
  if (FAILED(SafeArrayGetLBound(variant.parray, 1, &lower)) || FAILED(SafeArrayGetUBound(variant.parray, 1, &upper)) ||
      lower != 0) {
    return false;
  }
  SafeArrayDataAccess access(variant.parray);
  if (!access.Ok()) return false;
  bytes->assign(reinterpret_cast<const char*>(access.Data()), static_cast<std::size_t>(upper - lower + 1));
  return true;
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
