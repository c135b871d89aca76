#include "engine/wbxml_framing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/test_support.h"

namespace kestrune::wbxml {
namespace {

TEST(WbxmlFraming, HeaderIsFiveFixedBytes) {
  EXPECT_EQ(ByteString(reinterpret_cast<const char*>(kHeader), kHeaderSize), ByteString("\x02\x81\x0F\x6A\x00", 5));
}

TEST(WbxmlFraming, MultiByteIntegerUsesFewestBytes) {
  struct Case {
    std::int32_t value;
    ByteString bytes;
  };
  const Case cases[] = {
      {0, ByteString("\x00", 1)},
      {5, "\x05"},
      {127, "\x7F"},
      {128, ByteString("\x81\x00", 2)},
      {300, "\x82\x2C"},
      {(1 << 14) - 1, "\xFF\x7F"},
      {1 << 14, ByteString("\x81\x80\x00", 3)},
      {INT32_MAX, "\x87\xFF\xFF\xFF\x7F"},
  };
  for (const Case& c : cases) EXPECT_EQ(AppendMbUInt32(c.value), c.bytes) << c.value;
}

// A stream's items as its readers see them, "kind@offset+size" each, with an
// OPAQUE's content and a malformed item's fault; reading stops after that.
std::string Items(const ByteString& stream) {
  const auto* bytes = reinterpret_cast<const BYTE*>(stream.data());
  std::string out;
  for (std::size_t at = 0; at < stream.size();) {
    const Token token = ReadToken(bytes, stream.size(), at);
    EXPECT_EQ(token.offset, at);
    if (!out.empty()) out += ' ';
    const std::string place = "@" + std::to_string(token.offset) + "+" + std::to_string(token.Size());
    const std::string content =
        std::to_string(token.length) + ":[" +
        test::ToHex(ByteString(reinterpret_cast<const char*>(token.content.data), token.content.size)) + "]";
    switch (token.kind) {
      case TokenKind::kTag: out += "tag" + test::ToHex(ByteString(1, static_cast<char>(token.byte))) + place; break;
      case TokenKind::kElementEnd: out += "end" + place; break;
      case TokenKind::kStreamHeader: out += "header" + place; break;
      case TokenKind::kSkip: out += "skip" + place; break;
      case TokenKind::kOpaqueData: out += "opaque" + place + " " + content; break;
      case TokenKind::kMalformed:
        switch (token.fault) {
          case Fault::kLengthTruncated: return out + "length-cut" + place;
          case Fault::kLengthTooLarge: return out + "too-long" + place;
          case Fault::kContentTruncated: return out + "content-cut" + place + " " + content;
          case Fault::kNone: return out + "malformed-without-fault";
        }
    }
    at = token.end;
  }
  return out;
}

TEST(WbxmlTokenReader, ReadsEveryKindOfItem) {
  struct Case {
    const char* stream;
    const char* items;
  };
  const Case cases[] = {
      {"02 81 0F 6A 00 4B 5A C3 02 31 32 01 01",
       "header@0+5 tag4B@5+1 tag5A@6+1 opaque@7+4 2:[31 32] end@11+1 end@12+1"},
      {"", ""},
      // Flags leave a tag a tag; global tokens other than END, OPAQUE and 0x02 are tags too.
      {"CC 40 80 00 C0 03 04 FF", "tagCC@0+1 tag40@1+1 tag80@2+1 tag00@3+1 tagC0@4+1 tag03@5+1 tag04@6+1 tagFF@7+1"},
      // 0x02 passes over itself and four bytes, wherever it stands; only
      // the exact header at offset 0 is the header.
      {"02 82 0F 6A 00 0B", "skip@0+5 tag0B@5+1"},
      {"02 81 0F 6A", "skip@0+4"},
      {"4B 02 5A 5A 5A 5A 01", "tag4B@0+1 skip@1+5 end@6+1"},
      {"0B 02 81 0F 6A 00", "tag0B@0+1 skip@1+5"},
      {"4B 02 5A", "tag4B@0+1 skip@1+2"},
      {"4B 02", "tag4B@0+1 skip@1+1"},
      {"C3 00 01", "opaque@0+2 0:[] end@2+1"},
      {"C3 03 01 C3 02 01", "opaque@0+5 3:[01 C3 02] end@5+1"},
      // Malformed OPAQUEs.
      {"C3", "length-cut@0+1"},
      {"0B C3 81", "tag0B@0+1 length-cut@1+2"},
      {"C3 88 80 80 80 00 41", "too-long@0+6"},
      {"C3 80 80 80 80 80 80 80 80", "length-cut@0+9"},
      {"C3 87 FF FF FF 7F", "content-cut@0+6 2147483647:[]"},
      {"C3 05 61 62", "content-cut@0+4 5:[61 62]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Items(test::Hex(c.stream)), c.items) << c.stream;
}

TEST(WbxmlTokenReader, TakesALongOpaqueWholeAndGoesOnAfterIt) {
  const ByteString content(200, '\x01');
  EXPECT_EQ(Items(test::Hex("C3 81 48") + content + test::Hex("01")),
            "opaque@0+203 200:[" + test::ToHex(content) + "] end@203+1");
}

TEST(WbxmlFraming, HeaderStartsAStreamOnlyWhole) {
  const ByteString header = test::Hex("02 81 0F 6A 00");
  EXPECT_TRUE(StartsWithHeader(reinterpret_cast<const BYTE*>(header.data()), header.size()));
  EXPECT_FALSE(StartsWithHeader(reinterpret_cast<const BYTE*>(header.data()), header.size() - 1));
  const ByteString other = test::Hex("02 81 0F 6A 01 0B");
  EXPECT_FALSE(StartsWithHeader(reinterpret_cast<const BYTE*>(other.data()), other.size()));
}

}  // namespace
}  // namespace kestrune::wbxml
