// HRESULTs of component calls, as messages.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/automation.h"
#include "platform/result_name.h"

namespace kestrune::cli {

// Why the component's DOM parser rejects a text.
extern const std::string_view kXmlDoesNotLoad;

// What a failure code means for one call.
using FailureHints = std::initializer_list<std::pair<HRESULT, std::string>>;

// Throws CliError(kConversion) when hr is a failure, as one line:
// "SOURCE: CALL failed with NAME (0x...): HINT".
void CheckCall(HRESULT hr, const std::string& source, std::string_view call, FailureHints hints = {});

}  // namespace kestrune::cli
