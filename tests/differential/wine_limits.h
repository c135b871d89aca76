// Limits of Wine's own that the real platform does not share. The generator
// keeps every case inside them, so that both targets can be held to the same
// answers; a case beyond them would only measure Wine. tests/load_limit_test.cpp
// holds documents on both sides of the load limits.
#pragma once

#include <cstddef>

namespace kestrune::differential {

// Wine's msxml3 parses with libxml2 2.9.14 without XML_PARSE_HUGE, reading the
// text as UTF-16 that the parser turns into UTF-8 block by block as it goes.
// Two of that parser's limits refuse a document, both counted in bytes of
// that UTF-8:
// - a text node holds at most kWineMaxTextNodeBytes;
// - the parser may get at most kWineLookupLimit bytes past the start of its
//   input buffer. It moves that start on inside non-ASCII text, and at markup
//   only when it meets it close to the end of the block it has turned so
//   far. Markup at most every kWineMarkupSpacing bytes (from one '<' to the
//   next) is met there wherever the blocks end; with longer stretches of
//   ASCII text it depends on where they end.
// So a document of at most kWineLookupLimit bytes always loads (its text nodes
// within the first limit); a longer one loads when its markup is that close
// throughout, as 1,100,000 <ID>1</ID> elements are; an ASCII text running from
// the start past byte kWineLookupLimit fails, and so, sooner or later, do
// texts of some hundred bytes one after another across that byte.
constexpr std::size_t kWineMaxTextNodeBytes = 10'000'000;
constexpr std::size_t kWineLookupLimit = 10'000'000;
constexpr std::size_t kWineMarkupSpacing = 256;
// Its parser checks duplicate attributes in quadratic time; a few per element
// stay far from that.
constexpr std::size_t kWineAttributesPerElement = 4;

// What the generator allows itself, well inside the limits above: a run of
// one repeated character at most this many UTF-16 units; one text node joins
// at most kMostPiecesPerText pieces (runs or shorter ones), at most 3 UTF-8
// bytes per unit. A whole document stays within kMostDocumentBytes, which
// leaves the builders room for the request they wrap it in. Payloads stay
// below the same size.
constexpr std::size_t kLongestGeneratedRun = 20'000;
constexpr std::size_t kMostPiecesPerText = 4 * (4 + 2);  // texts in a row x pieces with white space around
static_assert(kMostPiecesPerText * kLongestGeneratedRun * 3 < kWineMaxTextNodeBytes, "longest text node");
constexpr std::size_t kMostDocumentBytes = kWineLookupLimit - 100'000;
constexpr std::size_t kLargestPayload = 70'000;

}  // namespace kestrune::differential
