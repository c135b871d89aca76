#include "tools/name_suggestion.h"

#include <algorithm>

namespace kestrune::cli {
namespace {

constexpr std::size_t kShortName = 4;
constexpr std::size_t kMinPrefix = 3;

// Edits (insert, delete, replace, swap of two neighbours) from a to b.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t replace = d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, replace});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::string DidYouMean(std::string_view typed, const std::vector<std::string_view>& candidates) {
  std::string_view nearest;
  std::size_t nearestDistance = typed.size() <= kShortName ? 1 : 2;
  std::size_t prefixes = 0;
  std::string_view prefixOf;
  for (const std::string_view candidate : candidates) {
    const std::size_t distance = EditDistance(typed, candidate);
    if (distance <= nearestDistance && (nearest.empty() || distance < nearestDistance)) {
      nearest = candidate;
      nearestDistance = distance;
    }
    if (typed.size() >= kMinPrefix && candidate.substr(0, typed.size()) == typed) {
      ++prefixes;
      prefixOf = candidate;
    }
  }
  if (nearest.empty() && prefixes == 1) nearest = prefixOf;
  return nearest.empty() ? std::string() : "; did you mean '" + std::string(nearest) + "'?";
}

}  // namespace kestrune::cli
