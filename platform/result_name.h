// The names of the result codes that our calls give, for messages.
#pragma once

#include <string>

#include "platform/automation.h"

namespace kestrune {

// The code's name and value, e.g. "E_FAIL (0x80004005)"; the value alone
// for a code without a name here.
std::string DescribeResult(HRESULT hr);

}  // namespace kestrune
