#include "engine/utf8.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace kestrune {
namespace {

using test::Hex;
using test::ToHex;

struct Utf8ToUtf16Case {
  const char* name;
  const char* utf8;
  const OLECHAR* utf16;
};

const Utf8ToUtf16Case kUtf8ToUtf16[] = {
    {"Ascii", "41 42", OLESTR("AB")},
    {"TwoBytes", "C3 A9", OLESTR("\u00E9")},
    {"ThreeBytes", "E2 82 AC", OLESTR("\u20AC")},
    {"FourBytesBecomePair", "F0 9F 98 80", OLESTR("\xD83D\xDE00")},
    {"HighestScalar", "F4 8F BF BF", OLESTR("\xDBFF\xDFFF")},
    {"OverlongTwoBytes", "C0 AF", OLESTR("\xFFFD\xFFFD")},
    {"OverlongThreeBytes", "E0 80 AF", OLESTR("\xFFFD\xFFFD\xFFFD")},
    {"OverlongFourBytes", "F0 8F BF BF", OLESTR("\xFFFD\xFFFD\xFFFD\xFFFD")},
    {"EncodedSurrogate", "ED A0 80", OLESTR("\xFFFD\xFFFD\xFFFD")},
    {"AboveMaximum", "F4 90 80 80", OLESTR("\xFFFD\xFFFD\xFFFD\xFFFD")},
    {"InvalidLead", "F5 80 FF", OLESTR("\xFFFD\xFFFD\xFFFD")},
    {"LoneContinuation", "80 41",
     OLESTR("\xFFFD"
            "A")},
    {"TruncatedAtEnd", "E2 82", OLESTR("\xFFFD")},
    {"TruncatedBeforeAscii", "E2 82 41",
     OLESTR("\xFFFD"
            "A")},
    {"TruncatedFourBytes", "F0 9F 98 C3 A9", OLESTR("\xFFFD\u00E9")},
};

class Utf8ToUtf16 : public testing::TestWithParam<Utf8ToUtf16Case> {};

TEST_P(Utf8ToUtf16, ConvertsWithReplacements) {
  EXPECT_EQ(FromUtf8(Hex(GetParam().utf8)), OleString(GetParam().utf16));
}

// The check and the conversion agree on what is invalid.
TEST_P(Utf8ToUtf16, IsWellFormedWhenNothingIsReplaced) {
  bool replaced = false;
  AllocateUtf16(Hex(GetParam().utf8), &replaced);
  EXPECT_EQ(IsWellFormedUtf8(Hex(GetParam().utf8)), !replaced);
}

// Every offset after a run of ASCII, so the word-at-a-time path hands over
// to the sequence decoder at each position of a word.
TEST_P(Utf8ToUtf16, ConvertsTheSameAfterAnyAsciiRun) {
  for (std::size_t run = 0; run <= 17; ++run) {
    const ByteString utf8 = ByteString(run, 'a') + Hex(GetParam().utf8) + ByteString(run, 'b');
    const OleString expected = OleString(run, 'a') + GetParam().utf16 + OleString(run, 'b');
    EXPECT_EQ(FromUtf8(utf8), expected) << "run " << run;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8ToUtf16, testing::ValuesIn(kUtf8ToUtf16), test::CaseName());

TEST(Utf8ToUtf16Append, AppendsToWhatIsThere) {
  OleString out = OLESTR("x");
  AppendUtf16(Hex("C3 A9 41"), out);
  EXPECT_EQ(out, OleString(OLESTR("x\u00E9"
                                  "A")));
}

TEST(Utf8ToUtf16Append, ReportsTheUnitsWritten) {
  OLECHAR buffer[4] = {};
  EXPECT_EQ(ConvertUtf8ToUtf16(Hex("F0 9F 98 80"), buffer), 2u);
  EXPECT_EQ(ConvertUtf8ToUtf16(Hex("41 42 43"), buffer), 3u);
  EXPECT_EQ(ConvertUtf8ToUtf16("", buffer), 0u);
}

struct Utf16ToUtf8Case {
  const char* name;
  OleStringView utf16;
  const char* utf8;
};

const Utf16ToUtf8Case kUtf16ToUtf8[] = {
    {"Ascii", OLESTR("AB"), "41 42"},
    {"Nul", OleStringView(OLESTR("A\0B"), 3), "41 00 42"},
    {"TwoBytes", OLESTR("\u00E9"), "C3 A9"},
    {"LastTwoByteUnit", OLESTR("\u07FF"), "DF BF"},
    {"ThreeBytes", OLESTR("\u20AC"), "E2 82 AC"},
    {"LastBmpUnit", OLESTR("\xFFFF"), "EF BF BF"},
    {"Pair", OLESTR("\xD83D\xDE00"), "F0 9F 98 80"},
    {"HighestPair", OLESTR("\xDBFF\xDFFF"), "F4 8F BF BF"},
    {"UnpairedHigh",
     OLESTR("\xD800"
            "A"),
     "EF BF BD 41"},
    {"UnpairedHighAtEnd", OLESTR("A\xD800"), "41 EF BF BD"},
    {"LoneLow", OLESTR("\xDC00"), "EF BF BD"},
    {"LowBeforeHigh", OLESTR("\xDC00\xD800"), "EF BF BD EF BF BD"},
    {"TwoHighsThenLow", OLESTR("\xD800\xD83D\xDE00"), "EF BF BD F0 9F 98 80"},
};

class Utf16ToUtf8 : public testing::TestWithParam<Utf16ToUtf8Case> {};

TEST_P(Utf16ToUtf8, ConvertsWithReplacements) {
  EXPECT_EQ(ToHex(ToUtf8(GetParam().utf16)), ToHex(Hex(GetParam().utf8)));
}

// The UTF-8 of text converted room bytes at a time.
ByteString ConvertedInRooms(OleStringView text, std::size_t room) {
  ByteString out;
  char buffer[16];
  while (!text.empty()) {
    const Utf8Progress done = ConvertUtf16ToUtf8(text, buffer, room);
    if (done.read == 0) {
      ADD_FAILURE() << "no progress with room " << room;
      break;
    }
    out.append(buffer, done.written);
    text.remove_prefix(done.read);
  }
  return out;
}

// The case at every offset of three 16-unit blocks, between ASCII: the
// whole-text conversion (blocks of ASCII at once) and conversions into rooms
// smaller than a block (one code point at a time) give the same bytes, so a
// pair or a lone surrogate across a block's edge is read alike.
TEST_P(Utf16ToUtf8, ConvertsTheSameAtEveryOffsetOnBothPaths) {
  constexpr std::size_t kUnits = 48;
  for (std::size_t offset = 0; offset + GetParam().utf16.size() <= kUnits; ++offset) {
    const std::size_t after = kUnits - offset - GetParam().utf16.size();
    const OleString text = OleString(offset, 'a') + OleString(GetParam().utf16) + OleString(after, 'b');
    const std::string expected = ToHex(ByteString(offset, 'a') + Hex(GetParam().utf8) + ByteString(after, 'b'));
    EXPECT_EQ(ToHex(ToUtf8(text)), expected) << "offset " << offset;
    for (const std::size_t room : {std::size_t{4}, std::size_t{15}}) {
      EXPECT_EQ(ToHex(ConvertedInRooms(text, room)), expected) << "offset " << offset << ", room " << room;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf16ToUtf8, testing::ValuesIn(kUtf16ToUtf8), test::CaseName());

// A code point whose form does not fit is left for the next call, and a
// pair is read whole or not at all.
TEST(Utf16ToUtf8Bounded, StopsBeforeWhatDoesNotFit) {
  const struct {
    OleStringView text;
    std::size_t room;
    std::size_t read;
    std::size_t written;
  } cases[] = {
      {OLESTR("\u00E9"), 1, 0, 0},
      {OLESTR("\u00E9"), 2, 1, 2},
      {OLESTR("ab\u20AC"), 4, 2, 2},
      {OLESTR("\xD83D\xDE00"), 3, 0, 0},
      {OLESTR("\xD83D\xDE00"), 4, 2, 4},
      {OLESTR("\xD800\xD83D\xDE00"), 6, 1, 3},
      {OLESTR("aaaaaaaaaaaaaaaa\u00E9"), 16, 16, 16},
      {OLESTR("aaaaaaaaaaaaaaaaa"), 16, 16, 16},
      {OLESTR("\u20AC\u20AC"), 6, 2, 6},
  };
  for (const auto& c : cases) {
    char out[16] = {};
    const Utf8Progress done = ConvertUtf16ToUtf8(c.text, out, c.room);
    EXPECT_EQ(done.read, c.read) << c.text.size() << " units, room " << c.room;
    EXPECT_EQ(done.written, c.written) << c.text.size() << " units, room " << c.room;
    EXPECT_EQ(ToHex(ByteString(out, done.written)), ToHex(ToUtf8(c.text.substr(0, done.read))));
  }
}

TEST(Utf16ToUtf8Append, AppendsToWhatIsThere) {
  ByteString out = "x";
  AppendUtf8(OLESTR("\u00E9"), out);
  EXPECT_EQ(ToHex(out), "78 C3 A9");
}

TEST(Utf8RoundTrip, WellFormedTextComesBack) {
  const OleString text = OLESTR("plain \u00E9\u20AC\xD83D\xDE00 and a longer ASCII tail");
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
}

}  // namespace
}  // namespace kestrune
