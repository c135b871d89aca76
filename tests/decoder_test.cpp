#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dom_backends/platform_dom_document.h"
#include "engine/utf8.h"
#include "engine/wbxml_converter.h"
#include "engine/wbxml_framing.h"
#include "platform/errors.h"
#include "tests/test_support.h"

namespace kestrune {
namespace {

using test::BytesOf;
using test::Data;
using test::Hex;
using test::ToHex;
using Stack = std::vector<std::string>;

constexpr char kHeader[] = "02 81 0F 6A 00 ";

// Decodes bytes on engine; the text, or the failure's code.
struct Decoded {
  HRESULT hr;
  OleString text;
};

Decoded Decode(CWbxmlConverter& engine, const ByteString& bytes, VARIANT* data = nullptr) {
  UniqueBstr text;
  const HRESULT hr = engine.WbxmlToXml(Data(bytes), static_cast<std::int32_t>(bytes.size()), data, text.Out());
  if (SUCCEEDED(hr)) {
    EXPECT_NE(text.Get(), nullptr);
  }
  return {hr, OleString(text.View())};
}

ByteString Stream(const std::string& body) { return Hex(kHeader + body); }

struct DecodeCase {
  const char* name;
  const char* wbxml;  // whole stream, header included where it has one
  const OLECHAR* xml;
  Stack openAfter;
};

const DecodeCase kDecodeCases[] = {
    {"Text", "02 81 0F 6A 00 4B 5A C3 02 31 32 01 01", OLESTR("<Vornal><ID>12</ID></Vornal>"), {}},
    {"EmptyElement", "02 81 0F 6A 00 4B 53 09 01 01", OLESTR("<Vornal><Execute><Cancel/></Execute></Vornal>"), {}},
    {"EscapedText",
     "02 81 0F 6A 00 4B 7C C3 05 61 3C 62 26 22 01 01",
     OLESTR("<Vornal><Value>a&lt;b&amp;&quot;</Value></Vornal>"),
     {}},
    {"OtherEscapesAndControlBytes",
     "02 81 0F 6A 00 7C C3 05 27 3E 0D 0A 09 01",
     OLESTR("<Value>&apos;&gt;\r\n\t</Value>"),
     {}},
    {"RootWithoutContent", "02 81 0F 6A 00 0B", OLESTR("<Vornal/>"), {}},
    {"HeaderAlone", "02 81 0F 6A 00", OLESTR(""), {}},
    {"OtherVersionIsNotPassedOver",
     "03 81 0F 6A 00 0B",
     OLESTR("<DelayToPrepareData/><RequestData><Vornal/>"),
     {"RequestData"}},
    {"VersionByteLaterPassesOverFourBytes", "02 81 0F 6A 00 4B 02 5A 5A 5A 5A 01", OLESTR("<Vornal></Vornal>"), {}},
    {"VersionByteNearTheEnd", "02 81 0F 6A 00 4B 02 5A", OLESTR("<Vornal>"), {"Vornal"}},
    {"DataPayloadLeftOut", "02 81 0F 6A 00 4B 4C C3 03 0A 0B 0C 01 01", OLESTR("<Vornal><Data></Data></Vornal>"), {}},
    {"OnlyDataPayloadLeftOut",
     "02 81 0F 6A 00 4B 4C C3 01 FF 01 7C C3 02 6F 6B 01 01",
     OLESTR("<Vornal><Data></Data><Value>ok</Value></Vornal>"),
     {}},
    {"DataFlagWaitsForNextOpaque",
     "02 81 0F 6A 00 4B 4C 7C C3 02 6F 6B 01 01 01",
     OLESTR("<Vornal><Data><Value></Value></Data></Vornal>"),
     {}},
    {"DataWithoutContentFlag", "02 81 0F 6A 00 0C C3 01 41", OLESTR("<Data/>A"), {}},
    {"Utf8Text", "02 81 0F 6A 00 7C C3 02 C3 A9 01", OLESTR("<Value>\u00E9</Value>"), {}},
    {"InvalidUtf8Text",
     "02 81 0F 6A 00 7C C3 03 FF 41 E2 01",
     OLESTR("<Value>\xFFFD"
            "A\xFFFD</Value>"),
     {}},
    // The text is converted as a whole: a character split over two texts joins,
    // and a tag between the pieces cuts it.
    {"CharacterSplitOverTwoTexts", "02 81 0F 6A 00 7C C3 01 C3 C3 01 A9 01", OLESTR("<Value>\u00E9</Value>"), {}},
    {"CharacterCutByTag", "02 81 0F 6A 00 7C C3 01 C3 1A C3 01 A9 01", OLESTR("<Value>\xFFFD<ID/>\xFFFD</Value>"), {}},
    // A zero byte in a text becomes U+FFFD, and decoding goes on.
    {"ZeroByteBecomesReplacementCharacter",
     "02 81 0F 6A 00 4B 7C C3 03 61 00 62 01 01",
     OLESTR("<Vornal><Value>a\xFFFD"
            "b</Value></Vornal>"),
     {}},
    {"DecodingGoesOnAfterZeroByte",
     "02 81 0F 6A 00 4B 7C C3 03 3C 00 3E C3 01 42 01 53",
     OLESTR("<Vornal><Value>&lt;\xFFFD&gt;B</Value><Execute>"),
     {"Vornal", "Execute"}},
    {"ZeroBytesOnly", "02 81 0F 6A 00 7C C3 02 00 00 01", OLESTR("<Value>\xFFFD\xFFFD</Value>"), {}},
    {"TerminatorAtTheEndOfAText",
     "02 81 0F 6A 00 4B 5A C3 02 37 00 01 01",
     OLESTR("<Vornal><ID>7\xFFFD</ID></Vornal>"),
     {}},
    {"ZeroByteCutsACharacter", "02 81 0F 6A 00 7C C3 03 C3 00 A9 01", OLESTR("<Value>\xFFFD\xFFFD\xFFFD</Value>"), {}},
    {"ZeroByteInTextBeforePayload",
     "02 81 0F 6A 00 4B 7C C3 01 00 01 4C C3 02 00 00 01 01",
     OLESTR("<Vornal><Value>\xFFFD</Value><Data></Data></Vornal>"),
     {}},
    {"UnassignedTokenWithContent", "02 81 0F 6A 00 4B 7E C3 01 41 01 01", OLESTR("<Vornal>A</Vornal>"), {}},
    {"GlobalTokensGiveNoText", "02 81 0F 6A 00 4B 03 41 42 00 04 83 C0 01", OLESTR("<Vornal></Vornal>"), {}},
    {"AttributeFlagIgnored", "02 81 0F 6A 00 CB 8B C3 01 41 01", OLESTR("<Vornal><Vornal/>A</Vornal>"), {}},
    {"EndWithEmptyStackIgnored", "01 01 0B 01", OLESTR("<Vornal/>"), {}},
    {"MissingLastEnd", "02 81 0F 6A 00 4B 5A 01", OLESTR("<Vornal><ID></ID>"), {"Vornal"}},
    {"NonMinimalLength", "02 81 0F 6A 00 7C C3 80 80 01 41 01", OLESTR("<Value>A</Value>"), {}},
    {"EmptyOpaque", "02 81 0F 6A 00 7C C3 00 01", OLESTR("<Value></Value>"), {}},
};

class DecodeTable : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, GivesTextAndOpenElements) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  const Decoded decoded = Decode(engine, Hex(GetParam().wbxml));
  EXPECT_EQ(decoded.hr, S_OK);
  EXPECT_EQ(decoded.text, OleString(GetParam().xml));
  EXPECT_EQ(engine.OpenElements(), GetParam().openAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeTable, testing::ValuesIn(kDecodeCases), test::CaseName());

TEST(Decoder, LongTextIsTakenWholeAndScanningResumesAfterIt) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  const ByteString text(200, 'x');
  EXPECT_EQ(Decode(engine, Stream("C3 81 48") + text + Hex("0B")).text, OleString(200, 'x') + OLESTR("<Vornal/>"));
}

TEST(Decoder, CountOfZeroOrLessGivesEmptyText) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  const ByteString bytes = Stream("0B");
  for (std::int32_t count : {0, -1}) {
    UniqueBstr text;
    EXPECT_EQ(engine.WbxmlToXml(Data(bytes), count, nullptr, text.Out()), S_OK);
    ASSERT_NE(text.Get(), nullptr);
    EXPECT_EQ(SysStringLen(text.Get()), 0u);
  }
}

TEST(Decoder, OpenElementsCarryOverToTheNextRun) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  EXPECT_EQ(Decode(engine, Stream("4B 55")).text, OLESTR("<Vornal><Files>"));
  EXPECT_EQ(engine.OpenElements(), (Stack{"Vornal", "Files"}));
  EXPECT_EQ(Decode(engine, Hex("54 01 01")).text, OLESTR("<File></File></Files>"));
  EXPECT_EQ(Decode(engine, Hex("01 01")).text, OLESTR("</Vornal>"));
  EXPECT_TRUE(engine.OpenElements().empty());
}

TEST(Decoder, TokenZeroNamesTheSmallestRecordedName) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  EXPECT_EQ(Decode(engine, Stream("00")).text, OLESTR(""));
  engine.TagTable()->TokenOf(OLESTR("Zeta"));
  EXPECT_EQ(Decode(engine, Stream("40 C3 01 41 01 00")).text, OLESTR("<Zeta>A</Zeta><Zeta/>"));
  engine.TagTable()->TokenOf(OLESTR("Beta"));
  EXPECT_EQ(Decode(engine, Stream("00")).text, OLESTR("<Beta/>"));
}

TEST(Decoder, NullTextOutputRaises) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  const ByteString bytes = Stream("0B");
  EXPECT_THROW(engine.WbxmlToXml(Data(bytes), static_cast<std::int32_t>(bytes.size()), nullptr, nullptr),
               HResultException);
}

// Data capture.

TEST(DecoderData, PayloadIsCaptured) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  ScopedVariant data;
  const Decoded decoded = Decode(engine, Stream("4B 4C C3 03 0A 0B 0C 01 01"), data.Get());
  EXPECT_EQ(decoded.text, OLESTR("<Vornal><Data></Data></Vornal>"));
  EXPECT_EQ(ToHex(BytesOf(data.Ref())), "0A 0B 0C");
}

TEST(DecoderData, LastPayloadWins) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  ScopedVariant data;
  Decode(engine, Stream("4B 4C C3 02 AA BB 01 4C C3 01 CC 01 01"), data.Get());
  EXPECT_EQ(ToHex(BytesOf(data.Ref())), "CC");
}

TEST(DecoderData, EmptyPayloadGivesEmptyArray) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  ScopedVariant data;
  Decode(engine, Stream("4B 4C C3 00 01 01"), data.Get());
  EXPECT_EQ(BytesOf(data.Ref()), "");
}

TEST(DecoderData, ZeroBytesOfThePayloadAreUntouched) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  ScopedVariant data;
  const Decoded decoded = Decode(engine, Stream("4B 7C C3 01 00 01 4C C3 04 00 41 00 00 01 01"), data.Get());
  EXPECT_EQ(decoded.text, OLESTR("<Vornal><Value>\xFFFD</Value><Data></Data></Vornal>"));
  EXPECT_EQ(ToHex(BytesOf(data.Ref())), "00 41 00 00");
}

TEST(DecoderData, VariantUntouchedWithoutPayload) {
  for (const char* body : {"4B 5A C3 02 31 32 01 01", "0C C3 01 41", "4B 4C 01 01"}) {
    CWbxmlConverter engine(CreatePlatformDomDocument);
    ScopedVariant data;
    data.Get()->vt = VT_I4;
    data.Get()->lVal = 7;
    Decode(engine, Stream(body), data.Get());
    EXPECT_EQ(data.Ref().vt, VT_I4) << body;
    EXPECT_EQ(data.Ref().lVal, 7) << body;
  }
}

// Truncated or oversized OPAQUE: the run fails and changes nothing. Each
// stream first closes the element left open, then opens more.
const char* const kTruncatedStreams[] = {
    "01 4B 5A C3",                          // no length byte
    "01 4B 5A C3 85",                       // length bytes run out
    "01 4B 5A C3 05 61 62",                 // content runs out
    "01 4B 5A C3 88 80 80 80 00",           // 2^31
    "01 4B 5A C3 FF FF FF FF FF FF FF 7F",  // far beyond 32 bits
    "01 4B 4C C3 01 AA 01 C3 05",           // after a captured payload
};

TEST(DecoderTruncatedOpaque, RunFailsAndChangesNothing) {
  for (const char* stream : kTruncatedStreams) {
    CWbxmlConverter engine(CreatePlatformDomDocument);
    Decode(engine, Stream("4B"));
    ScopedVariant data;
    data.Get()->vt = VT_I4;
    data.Get()->lVal = 7;
    const UniqueBstr sentinel = test::Bstr("kept");
    BSTR text = sentinel.Get();
    const ByteString bytes = Hex(stream);
    EXPECT_EQ(engine.WbxmlToXml(Data(bytes), static_cast<std::int32_t>(bytes.size()), data.Get(), &text), E_FAIL)
        << stream;
    EXPECT_EQ(text, sentinel.Get()) << stream;
    EXPECT_EQ(data.Ref().vt, VT_I4) << stream;
    EXPECT_EQ(data.Ref().lVal, 7) << stream;
    EXPECT_EQ(engine.OpenElements(), Stack{"Vornal"}) << stream;
    EXPECT_EQ(Decode(engine, Hex("01")).text, OLESTR("</Vornal>")) << stream;
  }
}

// Every prefix of every stream above, each in a buffer of exactly its size,
// on a fresh engine and on one with open elements.
TEST(DecoderTruncatedPrefixes, DecodeWithinTheInput) {
  std::vector<ByteString> streams;
  for (const DecodeCase& c : kDecodeCases) streams.push_back(Hex(c.wbxml));
  for (const char* s : kTruncatedStreams) streams.push_back(Hex(s));
  streams.push_back(Stream("4B 4C C3 02 AA BB 01 4C C3 01 CC 01 01"));
  streams.push_back(Stream("C3 81 48") + ByteString(200, 'x') + Hex("0B"));
  for (const ByteString& stream : streams) {
    for (std::size_t size = 0; size <= stream.size(); ++size) {
      const auto prefix = std::make_unique<BYTE[]>(size);
      std::copy(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(size), prefix.get());
      CWbxmlConverter engine(CreatePlatformDomDocument);
      for (int pass = 0; pass < 2; ++pass) {
        ScopedVariant data;
        UniqueBstr text;
        const HRESULT hr = engine.WbxmlToXml(prefix.get(), static_cast<std::int32_t>(size), data.Get(), text.Out());
        EXPECT_TRUE(hr == S_OK || hr == E_FAIL) << ToHex(stream) << " size " << size;
      }
    }
  }
}

// The carried open-element stack holds at most kMaxOpenElements names.

constexpr std::size_t kMaxOpen = CWbxmlConverter::kMaxOpenElements;

// count times the bytes b (hex) in a row.
ByteString Repeated(const char* b, std::size_t count) {
  ByteString bytes;
  for (std::size_t i = 0; i < count; ++i) bytes += Hex(b);
  return bytes;
}

// count times text.
std::string RepeatedText(const std::string& text, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += text;
  return out;
}

OleString Utf16(const std::string& ascii) { return OleString(ascii.begin(), ascii.end()); }

// Runs bytes on engine, which must fail as a run with too many open
// elements does: E_FAIL, text and data untouched, stack unchanged.
void ExpectRefused(CWbxmlConverter& engine, const ByteString& bytes, const std::string& what) {
  const Stack before = engine.OpenElements();
  ScopedVariant data;
  data.Get()->vt = VT_I4;
  data.Get()->lVal = 7;
  const UniqueBstr sentinel = test::Bstr("kept");
  BSTR text = sentinel.Get();
  EXPECT_EQ(engine.WbxmlToXml(Data(bytes), static_cast<std::int32_t>(bytes.size()), data.Get(), &text), E_FAIL) << what;
  EXPECT_EQ(text, sentinel.Get()) << what;
  EXPECT_EQ(data.Ref().vt, VT_I4) << what;
  EXPECT_EQ(data.Ref().lVal, 7) << what;
  EXPECT_EQ(engine.OpenElements(), before) << what;
}

TEST(DecoderOpenElements, RunFillsTheStackToTheBoundAndNoFurther) {
  EXPECT_EQ(kMaxOpen, 256u);
  CWbxmlConverter engine(CreatePlatformDomDocument);
  const Decoded full = Decode(engine, Stream("") + Repeated("4B", kMaxOpen));
  EXPECT_EQ(full.hr, S_OK);
  EXPECT_EQ(full.text, Utf16(RepeatedText("<Vornal>", kMaxOpen)));
  EXPECT_EQ(engine.OpenElements(), Stack(kMaxOpen, "Vornal"));
  // One more, in a run of its own or after other work in the run.
  ExpectRefused(engine, Hex("4B"), "one more");
  ExpectRefused(engine, Hex("7C C3 01 41 0B 4C C3 01 AA"), "after text, an empty element and a payload");
  ExpectRefused(engine, Hex("4B 01"), "one more, closed at once");
  // What pushes nothing still decodes; a close makes room for one open.
  EXPECT_EQ(Decode(engine, Hex("0B 7E 01")).text, OLESTR("<Vornal/></Vornal>"));
  EXPECT_EQ(engine.OpenElements().size(), kMaxOpen - 1);
  EXPECT_EQ(Decode(engine, Hex("4B")).text, OLESTR("<Vornal>"));
  EXPECT_EQ(Decode(engine, Hex("01 5A")).text, OLESTR("</Vornal><ID>"));
  EXPECT_EQ(engine.OpenElements().back(), "ID");
  EXPECT_EQ(engine.OpenElements().size(), kMaxOpen);
  const Decoded closed = Decode(engine, Repeated("01", kMaxOpen));
  EXPECT_EQ(closed.text, Utf16("</ID>" + RepeatedText("</Vornal>", kMaxOpen - 1)));
  EXPECT_TRUE(engine.OpenElements().empty());
}

TEST(DecoderOpenElements, RunThatWouldOpenOneTooManyChangesNothing) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  ExpectRefused(engine, Stream("") + Repeated("4B", kMaxOpen + 1), "fresh engine");
  EXPECT_TRUE(engine.OpenElements().empty());
  // Depth counts, not the number of elements: closes in between make room.
  ByteString deepTwice = Repeated("4B", kMaxOpen) + Repeated("01", kMaxOpen);
  deepTwice += deepTwice;
  EXPECT_EQ(Decode(engine, Stream("") + deepTwice).hr, S_OK);
  EXPECT_TRUE(engine.OpenElements().empty());
}

TEST(DecoderOpenElements, BoundHoldsAcrossTwoRuns) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  EXPECT_EQ(Decode(engine, Stream("") + Repeated("4B", 200)).hr, S_OK);
  ExpectRefused(engine, Repeated("55", kMaxOpen - 200 + 1), "second run one past the bound");
  EXPECT_EQ(engine.OpenElements().size(), 200u);
  EXPECT_EQ(Decode(engine, Repeated("55", kMaxOpen - 200)).hr, S_OK);
  EXPECT_EQ(engine.OpenElements().size(), kMaxOpen);
  EXPECT_EQ(engine.OpenElements().back(), "Files");
  // A run that closes carried names first may open as many again.
  const Decoded reopened = Decode(engine, Repeated("01", 56) + Repeated("54", 56));
  EXPECT_EQ(reopened.hr, S_OK);
  EXPECT_EQ(reopened.text, Utf16(RepeatedText("</Files>", 56) + RepeatedText("<File>", 56)));
  EXPECT_EQ(engine.OpenElements().size(), kMaxOpen);
  EXPECT_EQ(engine.OpenElements().back(), "File");
}

TEST(DecoderOpenElements, OpenElementStepRaisesAtTheBound) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  for (std::size_t i = 0; i < kMaxOpen; ++i) ASSERT_EQ(engine.OpenElement(0x4B), "<Vornal>");
  EXPECT_THROW(engine.OpenElement(0x55), HResultException);
  EXPECT_EQ(engine.OpenElements(), Stack(kMaxOpen, "Vornal"));
  EXPECT_EQ(engine.OpenElement(0x15), "<Files/>");
  EXPECT_EQ(engine.CloseElement(), "</Vornal>");
  EXPECT_EQ(engine.OpenElement(0x55), "<Files>");
  EXPECT_EQ(engine.OpenElements().back(), "Files");
  ExpectRefused(engine, Hex("55"), "a run after the steps");
}

// The steps on their own: the same code as a run, so they agree with it.

TEST(DecoderSteps, StepsAgreeWithRuns) {
  CWbxmlConverter steps(CreatePlatformDomDocument);
  CWbxmlConverter runs(CreatePlatformDomDocument);
  const BYTE tokens[] = {0x4B, 0x0C, 0x7E, 0x40, 0x00, 0xCB, 0x4C, 0x15};
  for (const BYTE token : tokens) {
    const ByteString bytes(1, static_cast<char>(token));
    EXPECT_EQ(Utf16(steps.OpenElement(token)), Decode(runs, bytes).text) << ToHex(bytes);
    EXPECT_EQ(steps.OpenElements(), runs.OpenElements()) << ToHex(bytes);
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Utf16(steps.CloseElement()), Decode(runs, Hex("01")).text) << i;
    EXPECT_EQ(steps.OpenElements(), runs.OpenElements()) << i;
  }
  const ByteString text = Hex("61 00 3C C3 26 FF 22 27 3E");
  EXPECT_EQ(CWbxmlConverter::EscapeXmlText(Data(text), 0, static_cast<std::int32_t>(text.size())),
            "a\xEF\xBF\xBD&lt;\xC3&amp;\xFF&quot;&apos;&gt;");
}

TEST(DecoderSteps, OpenElementWritesTagsAndPushesWithContent) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  EXPECT_EQ(engine.OpenElement(0x0C), "<Data/>");
  EXPECT_TRUE(engine.OpenElements().empty());
  EXPECT_EQ(engine.OpenElement(0x7E), "");
  EXPECT_TRUE(engine.OpenElements().empty());
  EXPECT_EQ(engine.OpenElement(0xCB), "<Vornal>");
  EXPECT_EQ(engine.OpenElement(0x4C), "<Data>");
  EXPECT_EQ(engine.OpenElements(), (Stack{"Vornal", "Data"}));
  EXPECT_EQ(engine.CloseElement(), "</Data>");
  EXPECT_EQ(engine.CloseElement(), "</Vornal>");
  EXPECT_EQ(engine.CloseElement(), "");
  EXPECT_TRUE(engine.OpenElements().empty());
}

struct EscapeCase {
  const char* bytes;
  std::int32_t start;
  std::int32_t count;
  std::string text;
};

TEST(DecoderSteps, EscapeXmlText) {
  const EscapeCase cases[] = {
      {"61 3C 62", 0, 3, "a&lt;b"},
      {"78 78 22 26 27 3C 3E 79", 2, 5, "&quot;&amp;&apos;&lt;&gt;"},
      {"C3 A9 00 0D 0A 7F", 0, 6, "\xC3\xA9\xEF\xBF\xBD\r\n\x7F"},
      {"00 00", 0, 2, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"61 62", 1, 1, "b"},
      {"61 62", 0, 0, ""},
      {"61 62", 0, -3, ""},
  };
  for (const EscapeCase& c : cases) {
    const ByteString bytes = Hex(c.bytes);
    EXPECT_EQ(CWbxmlConverter::EscapeXmlText(Data(bytes), c.start, c.count), c.text) << c.bytes;
  }
}

// The escaping works 16 bytes at a time: each special byte at every
// position of a text up to three blocks long, and runs of them across the
// block edges, in a run and in EscapeXmlText alike.

struct SpecialByte {
  char byte;
  const char* utf8;
  const OLECHAR* xml;
};

const SpecialByte kSpecialBytes[] = {
    {'&', "&amp;", OLESTR("&amp;")},   {'<', "&lt;", OLESTR("&lt;")},      {'>', "&gt;", OLESTR("&gt;")},
    {'"', "&quot;", OLESTR("&quot;")}, {'\'', "&apos;", OLESTR("&apos;")}, {'\0', "\xEF\xBF\xBD", OLESTR("\xFFFD")},
};

// The stream of a Value holding text.
ByteString ValueStream(const ByteString& text) {
  return Stream("7C C3") + wbxml::AppendMbUInt32(static_cast<std::int32_t>(text.size())) + text + Hex("01");
}

void ExpectEscaped(CWbxmlConverter& engine, const ByteString& text, const std::string& utf8, const OleString& xml) {
  EXPECT_EQ(CWbxmlConverter::EscapeXmlText(Data(text), 0, static_cast<std::int32_t>(text.size())), utf8);
  const Decoded decoded = Decode(engine, ValueStream(text));
  EXPECT_EQ(decoded.hr, S_OK);
  EXPECT_EQ(decoded.text, OLESTR("<Value>") + xml + OLESTR("</Value>"));
}

TEST(DecoderEscaping, SpecialByteAtEveryPositionOfThreeBlocks) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  for (const SpecialByte& special : kSpecialBytes) {
    for (std::size_t length = 1; length <= 48; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        SCOPED_TRACE(testing::Message() << ToHex(ByteString(1, special.byte)) << " at " << at << " of " << length);
        ByteString text(length, 'a');
        text[at] = special.byte;
        ExpectEscaped(engine, text, std::string(at, 'a') + special.utf8 + std::string(length - at - 1, 'a'),
                      OleString(at, 'a') + special.xml + OleString(length - at - 1, 'a'));
      }
    }
  }
}

TEST(DecoderEscaping, RunsOfSpecialBytesAcrossBlockEdges) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  for (std::size_t length = 1; length <= 40; ++length) {
    for (std::size_t start = 0; start < 6; ++start) {
      SCOPED_TRACE(testing::Message() << length << " bytes from special byte " << start);
      ByteString text;
      std::string utf8;
      OleString xml;
      for (std::size_t i = 0; i < length; ++i) {
        const SpecialByte& special = kSpecialBytes[(start + i) % std::size(kSpecialBytes)];
        text += special.byte;
        utf8 += special.utf8;
        xml += special.xml;
      }
      ExpectEscaped(engine, text, utf8, xml);
    }
  }
}

// A text is escaped by reading whole blocks where the stream goes on past
// it: the special bytes that follow it (here a Data payload of them) are not
// part of it.
TEST(DecoderEscaping, SpecialBytesAfterATextAreNotTaken) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  ByteString payload;
  for (int i = 0; i < 4; ++i) {
    for (const SpecialByte& special : kSpecialBytes) payload += special.byte;
  }
  const ByteString data =
      Hex("4C C3") + wbxml::AppendMbUInt32(static_cast<std::int32_t>(payload.size())) + payload + Hex("01");
  const OleString dataXml = Decode(engine, Stream(ToHex(data))).text;
  for (std::size_t length = 1; length <= 40; ++length) {
    for (const bool special : {false, true}) {
      SCOPED_TRACE(testing::Message() << length << (special ? " bytes ending in &" : " bytes"));
      ByteString text(length, 'a');
      if (special) text.back() = '&';
      const OleString alone = Decode(engine, ValueStream(text)).text;
      ScopedVariant out;
      const Decoded decoded = Decode(engine, ValueStream(text) + data, out.Get());
      EXPECT_EQ(decoded.hr, S_OK);
      EXPECT_EQ(decoded.text, alone + dataXml);
      EXPECT_EQ(BytesOf(out.Ref()), payload);
    }
  }
}

// What the engine keeps from call to call: the tags of each token and the
// text buffer.

TEST(DecoderKept, TagOfTokenZeroFollowsTheNameTheEncoderRecords) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  EXPECT_EQ(engine.OpenElement(0x40), "");
  EXPECT_EQ(Decode(engine, Stream("00")).text, OLESTR(""));
  const UniqueBstr xml = UniqueBstr::Copy(OLESTR("<Vornal><Zeta/></Vornal>"));
  ScopedVariant stream;
  ASSERT_EQ(engine.XmlToWbxml(xml.Get(), stream.Get()), S_FALSE);
  EXPECT_EQ(Decode(engine, Stream("00")).text, OLESTR("<Zeta/>"));
  EXPECT_EQ(engine.OpenElement(0x40), "<Zeta>");
  EXPECT_EQ(engine.CloseElement(), "</Zeta>");
}

TEST(DecoderKept, SmallRunsAfterHugeOnes) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  const ByteString huge(3'000'000, 'h');
  const ByteString hugeText = ValueStream(huge);
  const ByteString hugePayload = Stream("4C C3") + wbxml::AppendMbUInt32(3'000'000) + huge + Hex("01");
  const ByteString small = ValueStream(Hex("61 26"));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(Decode(engine, hugeText).text, OLESTR("<Value>") + OleString(huge.size(), 'h') + OLESTR("</Value>"));
    EXPECT_EQ(Decode(engine, small).text, OLESTR("<Value>a&amp;</Value>"));
    EXPECT_EQ(Decode(engine, hugePayload).text, OLESTR("<Data></Data>"));
    EXPECT_EQ(Decode(engine, small).text, OLESTR("<Value>a&amp;</Value>"));
  }
}

// Texts far longer than the decoder's UTF-8 buffer leave it in pieces: a
// sequence cut at a piece's end, complete or not, gives what the whole text
// gives, at every offset against the pieces' edges.
TEST(DecoderKept, LongTextsConvertAsOneAcrossTheBuffersPieces) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  // No byte to escape: the text is copied in whole blocks, whose edges fall
  // at every offset of the pattern.
  const ByteString pattern =
      "a\xE2\x82\xAC\xF0\x9F\x98\x80\xE2\x82"
      "b\xC3\xA9\xED\xA0\x80\xF0\x9F\x98"
      "c\xC3";
  for (std::size_t shift = 0; shift < 4; ++shift) {
    SCOPED_TRACE(shift);
    ByteString text(shift, 'z');
    while (text.size() < 900'000) text += pattern;
    const std::string escaped = CWbxmlConverter::EscapeXmlText(Data(text), 0, static_cast<std::int32_t>(text.size()));
    EXPECT_EQ(Decode(engine, ValueStream(text)).text, FromUtf8("<Value>" + escaped + "</Value>"));
  }
}

// The text's room is foreseen from the stream's first part: a later part
// that gives far more text per byte makes it grow, one that gives far less
// leaves room to give back; either way the text is the whole of it.
TEST(DecoderKept, TextsWhoseRatePerByteChangesAreWhole) {
  ByteString texts;
  OleString textsXml;
  for (int i = 0; i < 40'000; ++i) {
    texts += Hex("7C C3 0C") + "text-" + std::to_string(1'000'000 + i) + Hex("01");
    textsXml += OLESTR("<Value>text-") + FromUtf8(std::to_string(1'000'000 + i)) + OLESTR("</Value>");
  }
  // Each byte an empty element: nine units of text.
  const ByteString empties(400'000, '\x09');
  OleString emptiesXml;
  for (std::size_t i = 0; i < empties.size(); ++i) emptiesXml += OLESTR("<Cancel/>");
  struct Case {
    const char* name;
    ByteString body;
    OleString xml;
  };
  const Case cases[] = {{"RateRises", texts + empties, textsXml + emptiesXml},
                        {"RateFalls", empties + texts, emptiesXml + textsXml}};
  CWbxmlConverter engine(CreatePlatformDomDocument);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded decoded = Decode(engine, Stream("4B") + c.body + Hex("01"));
    EXPECT_EQ(decoded.hr, S_OK);
    EXPECT_EQ(decoded.text, OLESTR("<Vornal>") + c.xml + OLESTR("</Vornal>"));
  }
}

}  // namespace
}  // namespace kestrune
