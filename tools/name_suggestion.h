// "did you mean ...?" for a mistyped command or option name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrune::cli {

// "; did you mean 'NAME'?" for the candidate nearest to typed, when it is
// one or two edits away (one for names of up to four characters), or typed
// is the start of it alone; otherwise empty.
std::string DidYouMean(std::string_view typed, const std::vector<std::string_view>& candidates);

}  // namespace kestrune::cli
