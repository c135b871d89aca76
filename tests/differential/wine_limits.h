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

// What the generator allows itself, well inside the limits above: a run of
// one repeated character at most this many UTF-16 units; one text node joins
// at most kMostPiecesPerText pieces (runs or shorter ones), at most 3 UTF-8
// bytes per unit. Payloads stay below the same size.
constexpr std::size_t kLongestGeneratedRun = 20'000;
constexpr std::size_t kMostPiecesPerText = 4 * (4 + 2);  // texts in a row x pieces with white space around
static_assert(kMostPiecesPerText * kLongestGeneratedRun * 3 < kWineMaxTextNodeBytes, "longest text node");
constexpr std::size_t kLargestPayload = 70'000;

}  // namespace kestrune::differential
