#include "tools/call_result.h"

#include "platform/errors.h"
#include "platform/result_name.h"
#include "tools/exit_status.h"

namespace kestrune::cli {
namespace {

struct KnownMeaning {
  HRESULT hr;
  const char* meaning;
};

constexpr KnownMeaning kKnownMeanings[] = {
    {E_FAIL, "the call failed"},
    {E_INVALIDARG, "an argument is out of range"},
    {E_OUTOFMEMORY, "out of memory"},
    {E_POINTER, "a missing pointer"},
    {E_NOINTERFACE, "the interface is not offered"},
    {E_UNEXPECTED, "an unexpected failure"},
    {E_CAUGHT_EXCEPTION, "the component caught an exception (out of memory?)"},
    {CLASS_E_CLASSNOTAVAILABLE, "the class is not available"},
    {CLASS_E_NOAGGREGATION, "the class does not aggregate"},
};

const KnownMeaning* Find(HRESULT hr) {
  for (const KnownMeaning& code : kKnownMeanings) {
    if (code.hr == hr) return &code;
  }
  return nullptr;
}

}  // namespace

const std::string_view kXmlDoesNotLoad = "not well-formed XML, or it has a DOCTYPE or nests deeper than 256 levels";

void CheckCall(HRESULT hr, const std::string& source, std::string_view call, FailureHints hints) {
  if (SUCCEEDED(hr)) return;
  if (hr == E_OUTOFMEMORY) throw CliError(ExitCode::kInternal, "out of memory");
  std::string meaning;
  for (const auto& [code, hint] : hints) {
    if (code == hr) meaning = hint;
  }
  if (meaning.empty()) {
    const KnownMeaning* known = Find(hr);
    meaning = known == nullptr ? "an unknown failure" : known->meaning;
  }
  throw CliError(ExitCode::kConversion,
                 source + ": " + std::string(call) + " failed with " + DescribeResult(hr) + ": " + meaning);
}

}  // namespace kestrune::cli
