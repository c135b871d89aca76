// Limits of Wine's own that the real platform does not share. The generator
// keeps every case inside them, so that both targets can be held to the same
// answers; a case beyond them would only measure Wine.
#pragma once

#include <cstddef>

namespace kestrune::differential {

// Wine's msxml3 refuses a text node over 10,000,000 bytes.
constexpr std::size_t kWineMaxTextNodeBytes = 10'000'000;
// Its parser checks duplicate attributes in quadratic time; a few per element
// stay far from that.
constexpr std::size_t kWineAttributesPerElement = 4;

// What the generator allows itself, well inside the limits above.
constexpr std::size_t kLongestGeneratedText = 70'000;
static_assert(kLongestGeneratedText * 3 < kWineMaxTextNodeBytes, "UTF-8 form of the longest text");

}  // namespace kestrune::differential
