// JSON string literals.
#pragma once

#include <string>
#include <string_view>

namespace kestrune::cli {

// utf8 as a JSON string, quotes included; control characters, quotes and
// backslashes are escaped, everything else stays as it is.
std::string JsonString(std::string_view utf8);

}  // namespace kestrune::cli
