#include "platform/result_name.h"

#include <cstdio>

#include "platform/errors.h"

namespace kestrune {
namespace {

struct ResultName {
  HRESULT hr;
  const char* name;
};

constexpr ResultName kNames[] = {
    {E_FAIL, "E_FAIL"},
    {E_INVALIDARG, "E_INVALIDARG"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {E_POINTER, "E_POINTER"},
    {E_NOINTERFACE, "E_NOINTERFACE"},
    {E_UNEXPECTED, "E_UNEXPECTED"},
    {E_CAUGHT_EXCEPTION, "E_CAUGHT_EXCEPTION"},
    {DISP_E_BADINDEX, "DISP_E_BADINDEX"},
    {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE"},
    {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION"},
};

}  // namespace

std::string DescribeResult(HRESULT hr) {
  char value[16];
  std::snprintf(value, sizeof value, "0x%08X", static_cast<unsigned>(hr));
  for (const ResultName& row : kNames) {
    if (row.hr == hr) return std::string(row.name) + " (" + value + ")";
  }
  return value;
}

}  // namespace kestrune
