#include "component/script/script_error.h"

#include <cstdio>

#include "platform/errors.h"

namespace kestrune {
namespace {

struct KnownCode {
  HRESULT hr;
  const char* name;
};

constexpr KnownCode kKnownCodes[] = {
    {E_FAIL, "E_FAIL"},
    {E_INVALIDARG, "E_INVALIDARG"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {E_POINTER, "E_POINTER"},
    {E_CAUGHT_EXCEPTION, "E_CAUGHT_EXCEPTION"},
    {DISP_E_BADINDEX, "DISP_E_BADINDEX"},
};

}  // namespace

std::string DescribeResult(HRESULT hr) {
  char value[16];
  std::snprintf(value, sizeof value, "0x%08X", static_cast<unsigned>(hr));
  for (const KnownCode& code : kKnownCodes) {
    if (code.hr == hr) return std::string(code.name) + " (" + value + ")";
  }
  return value;
}

std::string DescribeFailure(std::string_view call, HRESULT hr, std::string_view reason) {
  return std::string(call) + " failed with " + DescribeResult(hr) + ": " + std::string(reason);
}

}  // namespace kestrune
