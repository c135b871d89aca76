// White space as both DOM backends treat it after a load: a text node of
// white space alone is dropped unless xml:space="preserve" applies to it.
#pragma once

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

namespace kestrune::dom_backend {

template <typename CharT>
constexpr bool IsXmlSpace(CharT c) {
  return c == CharT(' ') || c == CharT('\t') || c == CharT('\n') || c == CharT('\r');
}

// Whether text holds white space alone (an empty text does).
template <typename CharT>
bool IsBlank(std::basic_string_view<CharT> text) {
  return std::all_of(text.begin(), text.end(), IsXmlSpace<CharT>);
}

// What an xml:space value says: true for "preserve", false for "default",
// none for any other value, which leaves the enclosing setting in force.
template <typename CharT>
std::optional<bool> SpacePreserveSetting(std::basic_string_view<CharT> value) {
  constexpr CharT kPreserve[] = {'p', 'r', 'e', 's', 'e', 'r', 'v', 'e'};
  constexpr CharT kDefault[] = {'d', 'e', 'f', 'a', 'u', 'l', 't'};
  if (value == std::basic_string_view<CharT>(kPreserve, std::size(kPreserve))) return true;
  if (value == std::basic_string_view<CharT>(kDefault, std::size(kDefault))) return false;
  return std::nullopt;
}

}  // namespace kestrune::dom_backend
