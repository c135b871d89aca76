// kestrune_result_text: one table row per result an operation gives.
#include <cstddef>

#include "kestrune/kestrune_c.h"

namespace {

struct ResultText {
  kestrune_result result;
  const char* text;
};

constexpr ResultText kTexts[] = {
    {KESTRUNE_S_OK, "S_OK: success"},
    {KESTRUNE_S_FALSE, "S_FALSE: success (the encoder's and the package builders')"},
    {KESTRUNE_E_FAIL, "E_FAIL: the XML does not load, the bytes do not decode, or an element is missing"},
    {KESTRUNE_E_POINTER, "E_POINTER: a required pointer is null"},
    {KESTRUNE_E_INVALIDARG, "E_INVALIDARG: an argument is out of range or not valid UTF-8"},
    {KESTRUNE_E_OUTOFMEMORY, "E_OUTOFMEMORY: out of memory"},
    {KESTRUNE_E_CAUGHT_EXCEPTION, "E_CAUGHT_EXCEPTION: an exception escaped the operation (0x80100010)"},
    {static_cast<kestrune_result>(0x8002000Du), "DISP_E_ARRAYISLOCKED: the array is locked"},
};

}  // namespace

const char* kestrune_result_text(kestrune_result result) {
  for (const ResultText& row : kTexts) {
    if (row.result == result) return row.text;
  }
  return result < 0 ? "a failure of the XML parser or the platform" : "a success";
}
