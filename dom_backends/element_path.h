// Element paths as both DOM backends walk them: names joined by "/".
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/automation.h"

namespace kestrune::dom_backend {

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

// The first element in document order that path selects below start, each
// step naming a child element exactly: the children named by a step are
// tried in order, and the walk goes back to the next one when a later step
// finds nothing below it.
//
// childrenNamed(parent, step, visit) calls visit(child) for each child
// element of parent named step, in order, until visit returns true; it gives
// S_OK when visit did, S_FALSE when the children ran out, or the failure of
// the tree. The result is S_OK with found set, S_FALSE, or that failure.
template <typename CharT, typename Node, typename ChildrenNamed>
HRESULT SelectFirstMatch(const Node& start, std::basic_string_view<CharT> path, ChildrenNamed childrenNamed,
                         std::optional<Node>& found) {
  using Step = std::basic_string_view<CharT>;
  found.reset();
  std::vector<Step> steps;
  const bool wellFormed = ForEachPathStep(path, [&](Step step) {
    steps.push_back(step);
    return true;
  });
  if (!wellFormed) return S_FALSE;
  // Goes one level deeper per step; a tree is only so deep.
  struct Walk {
    const std::vector<Step>& steps;
    ChildrenNamed& childrenNamed;
    std::optional<Node>& found;

    HRESULT From(const Node& node, std::size_t step) {
      if (step == steps.size()) {
        found.emplace(node);
        return S_OK;
      }
      HRESULT outcome = S_FALSE;
      const HRESULT walked = childrenNamed(node, steps[step], [&](const Node& child) {
        outcome = From(child, step + 1);
        return outcome != S_FALSE;
      });
      return FAILED(walked) ? walked : outcome;
    }
  };
  return Walk{steps, childrenNamed, found}.From(start, 0);
}

}  // namespace kestrune::dom_backend
