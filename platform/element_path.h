// Element paths as both DOM backends walk them: names joined by "/".
#pragma once

#include <string_view>

namespace kestrune::platform {

// Hands each step of path to visit in order, stopping when visit returns
// false. An empty step selects nothing. True if every step was visited and
// accepted.
template <typename CharT, typename Visit>
bool ForEachPathStep(std::basic_string_view<CharT> path, Visit visit) {
  constexpr auto kNone = std::basic_string_view<CharT>::npos;
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find(CharT('/'), start);
    const auto step = path.substr(start, end == kNone ? kNone : end - start);
    if (step.empty() || !visit(step)) return false;
    if (end == kNone) return true;
    start = end + 1;
  }
}

}  // namespace kestrune::platform
