#include "tools/call_result.h"

#include <cstdio>

#include "platform/errors.h"
#include "tools/exit_status.h"

namespace kestrune::cli {
namespace {

struct KnownCode {
  HRESULT hr;
  const char* name;
  const char* meaning;
};

constexpr KnownCode kKnownCodes[] = {
    {E_FAIL, "E_FAIL", "the call failed"},
    {E_INVALIDARG, "E_INVALIDARG", "an argument is out of range"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "out of memory"},
    {E_POINTER, "E_POINTER", "a missing pointer"},
    {E_NOINTERFACE, "E_NOINTERFACE", "the interface is not offered"},
    {E_UNEXPECTED, "E_UNEXPECTED", "an unexpected failure"},
    {E_CAUGHT_EXCEPTION, "E_CAUGHT_EXCEPTION", "the component caught an exception (out of memory?)"},
    {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE", "the class is not available"},
    {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION", "the class does not aggregate"},
};

const KnownCode* Find(HRESULT hr) {
  for (const KnownCode& code : kKnownCodes) {
    if (code.hr == hr) return &code;
  }
  return nullptr;
}

}  // namespace

const std::string_view kXmlDoesNotLoad = "not well-formed XML, or it has a DOCTYPE or nests deeper than 256 levels";

std::string DescribeHresult(HRESULT hr) {
  char value[16];
  std::snprintf(value, sizeof value, "0x%08X", static_cast<unsigned>(hr));
  const KnownCode* known = Find(hr);
  return known == nullptr ? std::string(value) : std::string(known->name) + " (" + value + ")";
}

void CheckCall(HRESULT hr, const std::string& source, std::string_view call, FailureHints hints) {
  if (SUCCEEDED(hr)) return;
  if (hr == E_OUTOFMEMORY) throw CliError(ExitCode::kInternal, "out of memory");
  std::string meaning;
  for (const auto& [code, hint] : hints) {
    if (code == hr) meaning = hint;
  }
  if (meaning.empty()) {
    const KnownCode* known = Find(hr);
    meaning = known == nullptr ? "an unknown failure" : known->meaning;
  }
  throw CliError(ExitCode::kConversion,
                 source + ": " + std::string(call) + " failed with " + DescribeHresult(hr) + ": " + meaning);
}

}  // namespace kestrune::cli
