#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dom_backends/platform_dom_document.h"
#include "engine/wbxml_converter.h"
#include "platform/errors.h"
#include "tests/counting_dom.h"
#include "tests/failing_byte_array_store.h"
#include "tests/fault_injecting_dom.h"
#include "tests/test_support.h"

namespace kestrune {
namespace {

using test::Bstr;
using test::BytesOf;
using test::Hex;
using test::SetBytes;
using test::ToHex;

// A payload whose bytes differ from their neighbours and from the filler.
ByteString Payload(std::size_t size) {
  ByteString bytes(size, '\0');
  // Values run from 0x80 to 0xFE and repeat after 127 bytes: index 0 gives 0x80, index 1 gives
  // 0x87, index 19 gives 0x86. None can equal the filler byte 01, so a chunk that was not copied
  // over its placeholder shows up in a comparison.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(0x80 + (i * 7) % 0x7F);
  return bytes;
}

// Outcome of one successful or failed call; package stays empty when the engine wrote no output,
// so hr has to be checked as well.
struct Supplied {
  HRESULT hr;
  ByteString package;
};

// Runs one call with an output of its own, while data belongs to the caller and is changed by the
// call. A chain of calls that passes the same data therefore walks through the payload.
Supplied Supply(CWbxmlConverter& engine, const char* xml, ULONG id, ULONG maxObjSize, VARIANT* data) {
  ScopedVariant out;
  const HRESULT hr = engine.BuildSupplyDataPackage(Bstr(xml).Get(), id, maxObjSize, data, out.Get());
  return {hr, out.Ref().vt == VT_EMPTY ? ByteString() : BytesOf(out.Ref())};
}

TEST(SupplyDataPackage, WorkedExampleHandsTheRemainderBackInTheCallersArray) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  ScopedVariant data;
  SetBytes(data.Get(), Hex("AA BB CC DD EE"));
  // Kept to prove that the remainder comes back in the same array, shrunk in place, and not in a
  // new one.
  SAFEARRAY* const callersArray = data.Ref().parray;

  // 259 - 256 leaves room for 3 of the 5 bytes. The package carries AA BB CC behind the length 03,
  // and the byte 23 after the end of Data is the MoreData element that announces a further call.
  const Supplied first = Supply(engine, "<SID>7</SID>", 3, 259, data.Get());
  EXPECT_EQ(first.hr, S_FALSE);
  EXPECT_EQ(ToHex(first.package),
            ToHex(Hex("02 81 0F 6A 00 4B 53 5A C3 01 33 01 72 6F C3 01 37 4C C3 03 AA BB CC 01 23 01 01 01 01")));
  EXPECT_EQ(ToHex(BytesOf(data.Ref())), "DD EE");
  EXPECT_EQ(data.Ref().parray, callersArray);

  // The same arguments again, now with the 2 bytes handed back. They fit, so the MoreData byte 23
  // is absent, an end byte 01 stands in its place, and data becomes VT_EMPTY, which is the
  // caller's sign to stop.
  const Supplied second = Supply(engine, "<SID>7</SID>", 3, 259, data.Get());
  EXPECT_EQ(second.hr, S_FALSE);
  EXPECT_EQ(ToHex(second.package),
            ToHex(Hex("02 81 0F 6A 00 4B 53 5A C3 01 33 01 72 6F C3 01 37 4C C3 02 DD EE 01 01 01 01 01")));
  EXPECT_EQ(data.Ref().vt, VT_EMPTY);
}

// One call and its expected package, given as the bytes on either side of the chunk so that the
// long payloads need not be spelled out.
struct SplitCase {
  const char* name;
  const char* xml;
  // 0 leaves the ID element out of the package: those rows go from 53 straight to 72, without 5A.
  ULONG id;
  ULONG maxObjSize;
  std::size_t payloadSize;  // 0: VT_EMPTY
  // The smaller of payloadSize and maxObjSize - 256. When it equals payloadSize nothing is handed
  // back.
  std::size_t chunkSize;
  // Ends with the chunk's length in base-128 groups, high bit set on all but the last: 200 is 81
  // 48, because 1 * 128 + 72 = 200, and 1000 is 87 68. With no payload it ends in 0C, the Data tag
  // without content.
  const char* beforeChunk;  // package bytes before the chunk
  const char* afterChunk;   // and after it
};

const SplitCase kSplitCases[] = {
    {"ExactlyOneChunk", "<SID>7</SID>", 0, 259, 3, 3, "02 81 0F 6A 00 4B 53 72 6F C3 01 37 4C C3 03", "01 01 01 01 01"},
    {"OneByteMoreSplits", "<SID>7</SID>", 0, 259, 4, 3, "02 81 0F 6A 00 4B 53 72 6F C3 01 37 4C C3 03",
     "01 23 01 01 01 01"},
    {"Chunk128HasTwoByteLength", "<SID>7</SID>", 0, 384, 128, 128, "02 81 0F 6A 00 4B 53 72 6F C3 01 37 4C C3 81 00",
     "01 01 01 01 01"},
    {"Chunk200OfLonger", "<SID>7</SID>", 0, 456, 300, 200, "02 81 0F 6A 00 4B 53 72 6F C3 01 37 4C C3 81 48",
     "01 23 01 01 01 01"},
    {"CallersDataElementUsedWhereItStands", "<SID><Data/>7</SID>", 0, 259, 5, 3, "02 81 0F 6A 00 4B 53 72 6F 4C C3 03",
     "01 C3 01 37 23 01 01 01 01"},
    {"EmptyPayloadGivesBareData", "<SID>7</SID>", 0, 259, 0, 0, "02 81 0F 6A 00 4B 53 72 6F C3 01 37 0C",
     "01 01 01 01"},
    {"SmallestSizeWithEmptyPayload", "<SID>7</SID>", 0, 256, 0, 0, "02 81 0F 6A 00 4B 53 72 6F C3 01 37 0C",
     "01 01 01 01"},
    {"HugeSizeCarriesEverything", "<SID>7</SID>", 0, 0xFFFFFFFFu, 1000, 1000,
     "02 81 0F 6A 00 4B 53 72 6F C3 01 37 4C C3 87 68", "01 01 01 01 01"},
    // Only the Data under SID carries the chunk; another stays filler bytes.
    {"OtherDataBeforeSidStaysFiller", "<Name><Data/></Name><SID>7</SID>", 0, 259, 4, 3,
     "02 81 0F 6A 00 4B 53 72 64 4C C3 03 01 01 01 01 01 6F C3 01 37 4C C3 03", "01 23 01 01 01 01"},
    {"OtherDataAfterSidStaysFiller", "<SID>7</SID><Name><Data/></Name>", 0, 259, 3, 3,
     "02 81 0F 6A 00 4B 53 72 6F C3 01 37 4C C3 03", "01 01 64 4C C3 03 01 01 01 01 01 01 01 01"},
    // The first SID in document order that holds a Data carries the chunk.
    {"DataOfTheSecondSid", "<SID>7</SID><SID>8<Data/></SID>", 0, 259, 3, 3,
     "02 81 0F 6A 00 4B 53 72 6F C3 01 37 01 6F C3 01 38 4C C3 03", "01 01 01 01 01"},
    {"TenDigitId", "<SID>7</SID>", 4294967295u, 257, 1, 1,
     "02 81 0F 6A 00 4B 53 5A C3 0A 34 32 39 34 39 36 37 32 39 35 01 72 6F C3 01 37 4C C3 01", "01 01 01 01 01"},
};

class SplitTable : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTable, CarriesChunkAndHandsBackTheRest) {
  const SplitCase& c = GetParam();
  CWbxmlConverter engine(CreatePlatformDomDocument);
  const ByteString payload = Payload(c.payloadSize);
  ScopedVariant data;
  if (c.payloadSize > 0) SetBytes(data.Get(), payload);

  const Supplied supplied = Supply(engine, c.xml, c.id, c.maxObjSize, data.Get());
  ASSERT_EQ(supplied.hr, S_FALSE);
  EXPECT_EQ(ToHex(supplied.package), ToHex(Hex(c.beforeChunk) + payload.substr(0, c.chunkSize) + Hex(c.afterChunk)));
  if (c.chunkSize == c.payloadSize) {
    EXPECT_EQ(data.Ref().vt, VT_EMPTY);
  } else {
    EXPECT_EQ(ToHex(BytesOf(data.Ref())), ToHex(payload.substr(c.chunkSize)));
  }
}

INSTANTIATE_TEST_SUITE_P(SupplyData, SplitTable, testing::ValuesIn(kSplitCases), test::CaseName());

// The payload goes where the encoder wrote the placeholder of SID's Data,
// whatever the caller's text holds that looks like one: "L", a character
// from U+00C0 to U+00FF and an ASCII one, at the end of an element, are the
// bytes 4C C3 mb(c) 01 for a chunk of c bytes from 128 to 16383.

// The look-alike of the placeholder for a chunk of c bytes.
OleString LookAlike(std::size_t c) {
  // UTF-8 writes U+00C0 + n as C3 followed by 0x80 + n for n up to 63, which is also how the first
  // length byte looks after an OPAQUE token. For 200, n is 1 and the low part is 0x48, so the text
  // is L, U+00C1, H and its bytes are 4C C3 81 48. This needs c from 128 to 8191, so that n stays
  // in 1 to 63.
  return OleString{OLECHAR('L'), static_cast<OLECHAR>(0xC0 + (c >> 7)), static_cast<OLECHAR>(c & 0x7F)};
}

// The Data payloads of a package in stream order: the OPAQUE after each
// Data start tag with content.
std::vector<ByteString> DataPayloads(const ByteString& package) {
  // Walks the tokens instead of searching for bytes, so a look-alike inside a text is skipped with
  // its OPAQUE and never taken for a Data tag. The package must be complete, because the reads
  // inside the loop are not checked against its end.
  std::vector<ByteString> payloads;
  bool inData = false;
  // The first 5 bytes, 02 81 0F 6A 00, are the header and hold no tags.
  for (std::size_t i = 5; i < package.size();) {
    const auto b = static_cast<unsigned char>(package[i++]);
    if (b != 0xC3) {
      // Stays set until the next OPAQUE, which is the content of this Data.
      inData = inData || b == 0x4C;
      continue;
    }
    std::size_t length = 0;
    unsigned char part = 0;
    do {
      part = static_cast<unsigned char>(package[i++]);
      // Collects 7 bits per byte, high group first: 81 48 gives 1, then 1 * 128 + 72 = 200.
      length = length * 128 + (part & 0x7F);
    } while ((part & 0x80) != 0);
    if (inData) payloads.push_back(package.substr(i, length));
    // Cleared after any OPAQUE, so a text that follows the Data element is not counted as a second
    // payload.
    inData = false;
    i += length;
  }
  return payloads;
}

struct PlaceholderCase {
  const char* name;
  // The caller's text, and the SupplyData content that the package decodes
  // to; {L} stands for the look-alike, {M} for the MoreData of a split.
  const char* xml;
  const char* decoded;
  bool fillerFirst;     // another Data before SID's
  bool fillerAfter;     // another Data after SID's
  // True only where an end byte 01 follows the look-alike before the chunk. In InSidText the Data
  // tag 4C comes next instead, so the pattern does not match there although the text precedes the
  // chunk.
  bool lookAlikeFirst;  // a search for the bytes would find the look-alike first
};

// The decoded column shows Data as an empty pair without its bytes, so the payload itself is
// checked separately through DataPayloads.
const PlaceholderCase kPlaceholderCases[] = {
    {"BeforeSid", "<Value>{L}</Value><SID>7</SID>", "<Value>{L}</Value><SID>7<Data></Data>{M}</SID>", false, false,
     true},
    {"InNameAfterSid", "<SID>7</SID><Name>{L}</Name>", "<SID>7<Data></Data>{M}</SID><Name>{L}</Name>", false, false,
     false},
    {"InSidText", "<SID>{L}</SID>", "<SID>{L}<Data></Data>{M}</SID>", false, false, false},
    {"InSidTextAfterCallersData", "<SID><Data/>{L}</SID>", "<SID><Data></Data>{L}{M}</SID>", false, false, false},
    {"InNameInsideSid", "<SID>7<Name>{L}</Name></SID>", "<SID>7<Name>{L}</Name><Data></Data>{M}</SID>", false, false,
     true},
    {"WithOtherDataBefore", "<Name><Data/>{L}</Name><SID>{L}</SID>",
     "<Name><Data></Data>{L}</Name><SID>{L}<Data></Data>{M}</SID>", true, false, true},
    {"WithOtherDataAfter", "<Value>{L}</Value><SID>7</SID><Name><Data/></Name>",
     "<Value>{L}</Value><SID>7<Data></Data>{M}</SID><Name><Data></Data></Name>", false, true, true},
};

// Replaces the markers and copies other characters one to one, so patterns have to be ASCII. With
// split false, {M} vanishes, which lets one decoded string serve both outcomes.
OleString Expand(const char* pattern, const OleString& lookAlike, bool split) {
  OleString text;
  for (const char* p = pattern; *p != '\0'; ++p) {
    if (p[0] == '{' && p[1] == 'L' && p[2] == '}') {
      text += lookAlike;
      // Two here and one from the loop step over the three characters of the marker.
      p += 2;
    } else if (p[0] == '{' && p[1] == 'M' && p[2] == '}') {
      if (split) text += OLESTR("<MoreData/>");
      p += 2;
    } else {
      text.push_back(static_cast<OLECHAR>(*p));
    }
  }
  return text;
}

class PlaceholderTable : public testing::TestWithParam<PlaceholderCase> {};

TEST_P(PlaceholderTable, ChunkGoesUnderSidData) {
  const PlaceholderCase& c = GetParam();
  for (const std::size_t chunk : {137u, 160u, 200u, 1000u, 4000u, 8191u}) {
    for (const bool split : {false, true}) {
      const std::string where = std::to_string(chunk) + (split ? " split" : "");
      const OleString lookAlike = LookAlike(chunk);
      CWbxmlConverter engine(CreatePlatformDomDocument);
      const ByteString payload = Payload(chunk + (split ? 3 : 0));
      ScopedVariant data;
      SetBytes(data.Get(), payload);
      ScopedVariant out;
      const HRESULT hr = engine.BuildSupplyDataPackage(UniqueBstr::Copy(Expand(c.xml, lookAlike, false)).Get(), 3,
                                                       static_cast<ULONG>(chunk + 256), data.Get(), out.Get());
      ASSERT_EQ(hr, S_FALSE) << where;
      const ByteString package = BytesOf(out.Ref());
      const ByteString sent = payload.substr(0, chunk);

      std::vector<ByteString> expected;
      if (c.fillerFirst) expected.emplace_back(chunk, '\x01');
      expected.push_back(sent);
      if (c.fillerAfter) expected.emplace_back(chunk, '\x01');
      EXPECT_EQ(DataPayloads(package), expected) << where;

      UniqueBstr xml;
      ASSERT_EQ(engine.WbxmlToXml(test::Data(package), static_cast<std::int32_t>(package.size()), nullptr, xml.Out()),
                S_OK);
      EXPECT_EQ(OleString(xml.View()), OLESTR("<Vornal><Execute><ID>3</ID><SupplyData>") +
                                           Expand(c.decoded, lookAlike, split) +
                                           OLESTR("</SupplyData></Execute></Vornal>"))
          << where;

      // The bytes that a search would have taken for the placeholder.
      const ByteString pattern =
          Hex("4C C3") + static_cast<char>(0x80 | (chunk >> 7)) + static_cast<char>(chunk & 0x7F) + Hex("01");
      const std::size_t chunkAt = package.find(sent);
      ASSERT_NE(chunkAt, ByteString::npos) << where;
      EXPECT_EQ(package.find(pattern) < chunkAt - 4, c.lookAlikeFirst || c.fillerFirst) << where;
      if (split) {
        EXPECT_EQ(ToHex(BytesOf(data.Ref())), ToHex(payload.substr(chunk))) << where;
      } else {
        EXPECT_EQ(data.Ref().vt, VT_EMPTY) << where;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SupplyData, PlaceholderTable, testing::ValuesIn(kPlaceholderCases), test::CaseName());

TEST(SupplyDataPackage, LookAlikeBeforeSidKeepsTheValueText) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  const ByteString payload = Payload(200);
  ScopedVariant data;
  SetBytes(data.Get(), payload);
  ScopedVariant out;
  EXPECT_EQ(engine.BuildSupplyDataPackage(UniqueBstr::Copy(OLESTR("<Value>L\u00C1H</Value><SID>7</SID>")).Get(), 0, 456,
                                          data.Get(), out.Get()),
            S_FALSE);
  EXPECT_EQ(ToHex(BytesOf(out.Ref())),
            ToHex(Hex("02 81 0F 6A 00 4B 53 72 7C C3 04 4C C3 81 48 01 6F C3 01 37 4C C3 81 48") + payload +
                  Hex("01 01 01 01 01")));
  EXPECT_EQ(data.Ref().vt, VT_EMPTY);
}

// Sends payload as the protocol asks, calling again with what comes back;
// windowed, each call is given at most the next chunk and one byte more.
std::vector<ByteString> SendAll(const ByteString& payload, ULONG maxObjSize, bool windowed) {
  // maxObjSize has to be above 256. At 256 there is no room for a byte, and below it the
  // subtraction would wrap.
  const std::size_t limit = maxObjSize - 256;
  CWbxmlConverter engine(CreatePlatformDomDocument);
  std::vector<ByteString> packages;
  std::size_t sent = 0;
  ScopedVariant data;
  // The extra byte tells the engine that more follows, so it adds MoreData just as it does when it
  // sees the whole payload.
  SetBytes(data.Get(), windowed ? payload.substr(0, limit + 1) : payload);
  // The bound on the count ends the loop if the engine stops making progress: with at least one
  // byte per package there can be no more packages than bytes.
  while (data.Ref().vt != VT_EMPTY && packages.size() <= payload.size()) {
    const Supplied supplied = Supply(engine, "<SID>7</SID>", 9, maxObjSize, data.Get());
    EXPECT_EQ(supplied.hr, S_FALSE);
    if (FAILED(supplied.hr)) break;
    packages.push_back(supplied.package);
    // Runs past the payload after the last package, but data is VT_EMPTY by then and sent is not
    // used again.
    sent += limit;
    if (windowed && data.Ref().vt != VT_EMPTY) {
      // Drops the one byte handed back, since the next window starts with that same byte: with a
      // limit of 100, the first window holds bytes 0 to 100 and the second starts at 100.
      VariantClear(data.Get());
      SetBytes(data.Get(), payload.substr(sent, limit + 1));
    }
  }
  return packages;
}

// 356 - 256 gives chunks of 100, so 1050 bytes take ten full packages and one of 50.
TEST(SupplyDataPackage, WholeBlockAndWindowedCallsGiveTheSamePackages) {
  const ByteString payload = Payload(1050);
  const std::vector<ByteString> whole = SendAll(payload, 356, false);
  ASSERT_EQ(whole.size(), 11u);
  ByteString carried;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    const bool last = i + 1 == whole.size();
    const std::size_t chunk = last ? 50 : 100;
    const ByteString& package = whole[i];
    // Cuts the chunk out from the end. Behind it stand 01 23 01 01 01 01, six bytes, or 01 01 01
    // 01 01, five bytes, in the last package. The fifth byte from the end is therefore 23 exactly
    // when MoreData is there.
    carried += package.substr(package.size() - chunk - (last ? 5 : 6), chunk);
    EXPECT_EQ(package.substr(package.size() - 5, 1), last ? Hex("01") : Hex("23")) << i;
  }
  EXPECT_EQ(ToHex(carried), ToHex(payload));
  EXPECT_EQ(SendAll(payload, 356, true), whole);
}

// The package's array, whether its data is the block kept from the call
// before (same size) or a new one, is described as SafeArrayCreate describes
// a byte array, and VariantClear frees it.
TEST(SupplyDataPackage, PackageArraysAreThoseSafeArrayCreateMakes) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  for (const std::size_t payloadSize : {5u, 5u, 5u, 2u, 2u, 300u}) {
    ScopedVariant data, out;
    SetBytes(data.Get(), Payload(payloadSize));
    ASSERT_EQ(engine.BuildSupplyDataPackage(Bstr("<SID>7</SID>").Get(), 3, 259, data.Get(), out.Get()), S_FALSE);
    ASSERT_EQ(out.Ref().vt, VT_ARRAY | VT_UI1);
    SAFEARRAY* const package = out.Ref().parray;
    SAFEARRAYBOUND bound{package->rgsabound[0].cElements, 0};
    SAFEARRAY* const created = SafeArrayCreate(VT_UI1, 1, &bound);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(package->fFeatures, created->fFeatures) << payloadSize;
    EXPECT_EQ(package->cbElements, created->cbElements) << payloadSize;
    EXPECT_EQ(package->cLocks, 0u) << payloadSize;
    EXPECT_EQ(SafeArrayGetDim(package), 1u) << payloadSize;
    LONG lower = -1;
    VARTYPE vt = VT_EMPTY;
    EXPECT_TRUE(SUCCEEDED(SafeArrayGetLBound(package, 1, &lower)) && lower == 0) << payloadSize;
    EXPECT_TRUE(SUCCEEDED(SafeArrayGetVartype(package, &vt)) && vt == VT_UI1) << payloadSize;
    SafeArrayDestroy(created);
  }
}

// A call on an engine that has run other calls before gives what the same
// call gives on a fresh engine.
enum class Step { kSupply, kSupplyLocked, kConvert, kExecute, kDecode };

struct SeriesStep {
  Step step;
  // XML text, except for kDecode, where it holds the package to decode as hex digits.
  std::string xml;
  ULONG id = 3;
  ULONG maxObjSize = 259;
  std::size_t payloadSize = 5;  // 0: VT_EMPTY
};

struct SeriesCase {
  const char* name;
  std::vector<SeriesStep> steps;
};

// Overload that only describes a call for the tables; the one taking an engine performs it.
SeriesStep Supply(std::string xml, ULONG id, ULONG maxObjSize, std::size_t payloadSize) {
  return {Step::kSupply, std::move(xml), id, maxObjSize, payloadSize};
}

// A SID whose text is count digits, the last one given.
std::string LongSid(std::size_t count, char last) { return "<SID>" + std::string(count - 1, '7') + last + "</SID>"; }

const SeriesCase kSeriesCases[] = {
    {"SameTextAgain",
     {Supply("<SID>7</SID>", 3, 259, 5), Supply("<SID>7</SID>", 3, 259, 5), Supply("<SID>7</SID>", 3, 259, 2),
      Supply("<SID>7</SID>", 3, 259, 3), Supply("<SID>7</SID>", 3, 259, 4)}},
    {"ChangedText",
     {Supply("<SID>7</SID>", 3, 259, 5), Supply("<SID>8</SID>", 3, 259, 5), Supply("<SID>7</SID>", 3, 259, 5),
      Supply("<SID>7</SID><Name/>", 3, 259, 5), Supply("<SID>7</SID>", 3, 259, 5)}},
    {"ChangedId",
     {Supply("<SID>7</SID>", 3, 259, 5), Supply("<SID>7</SID>", 4, 259, 5), Supply("<SID>7</SID>", 0, 259, 5),
      Supply("<SID>7</SID>", 10, 259, 5), Supply("<SID>7</SID>", 3, 259, 5)}},
    {"ChangedMaxObjSize",
     {Supply("<SID>7</SID>", 3, 259, 300), Supply("<SID>7</SID>", 3, 384, 300), Supply("<SID>7</SID>", 3, 456, 300),
      Supply("<SID>7</SID>", 3, 20000, 17000), Supply("<SID>7</SID>", 3, 259, 300)}},
    {"SplitThenWholeThenEmpty",
     {Supply("<SID>7</SID>", 3, 259, 5), Supply("<SID>7</SID>", 3, 259, 3), Supply("<SID>7</SID>", 3, 259, 0),
      Supply("<SID>7</SID>", 3, 259, 4), Supply("<SID>7</SID>", 3, 259, 0), Supply("<SID>7</SID>", 3, 259, 1)}},
    {"CallersDataElement",
     {Supply("<SID><Data/>7</SID>", 3, 259, 5), Supply("<SID><Data/>7</SID>", 3, 259, 2),
      Supply("<SID><Data/>7</SID>", 3, 300, 5), Supply("<SID><Data/>7</SID>", 3, 259, 5)}},
    // Every Data element gets a placeholder of the chunk's size.
    {"OtherDataElementsFollowTheChunkSize",
     {Supply("<Name><Data/></Name><SID>7</SID>", 3, 259, 5), Supply("<Name><Data/></Name><SID>7</SID>", 3, 400, 200),
      Supply("<Name><Data/></Name><SID>7</SID>", 3, 259, 5), Supply("<SID>7</SID><Name><Data/></Name>", 3, 259, 2),
      Supply("<SID>7</SID><Name><Data/></Name>", 3, 259, 1), Supply("<SID>7</SID><Name><Data/></Name>", 3, 259, 0)}},
    {"FailingCallsBetween",
     {Supply("<SID>7</SID>", 3, 259, 5),
      {Step::kSupplyLocked, "<SID>7</SID>", 3, 259, 5},
      Supply("<SID>7</SID>", 3, 259, 5),
      Supply("<SID>7</SID>", 3, 256, 5),
      Supply("<SID>7</SID>", 3, 259, 5),
      Supply("<SID>7", 3, 259, 5),
      Supply("<SID>7</SID>", 3, 259, 5),
      Supply("<Name>7</Name>", 3, 259, 5),
      Supply("<SID>7</SID>", 3, 259, 5),
      Supply("<SID>7<Data></Data></SID>", 3, 259, 5),
      Supply("<SID>7</SID>", 3, 259, 5)}},
    {"OtherOperationsBetween",
     {Supply("<SID>7<Odd/></SID>", 3, 259, 5),
      {Step::kConvert, "<Vornal><Other>1</Other></Vornal>"},
      Supply("<SID>7<Odd/></SID>", 3, 259, 5),
      {Step::kExecute, "<Odd>2</Odd>"},
      Supply("<SID>7<Odd/></SID>", 3, 259, 5),
      {Step::kDecode, "02 81 0F 6A 00 40 01"},
      Supply("<SID>7<Odd/></SID>", 3, 259, 5),
      Supply("<SID>7<Odd/></SID>", 3, 259, 2)}},
    // Texts that differ in their last unit only, one small enough to be
    // kept between calls and one too large.
    {"LongTextsChangedAtTheEnd",
     {Supply(LongSid(60000, '7'), 3, 259, 5), Supply(LongSid(60000, '8'), 3, 259, 5),
      Supply(LongSid(60000, '8'), 3, 259, 5), Supply(LongSid(150000, '7'), 3, 259, 5),
      Supply(LongSid(150000, '8'), 3, 259, 5), Supply(LongSid(150000, '8'), 3, 259, 5)}},
};

// What a step shows: its result, the package and the bytes handed back.
struct StepOutcome {
  HRESULT hr;
  std::string package;
  std::string data;
};

StepOutcome RunStep(CWbxmlConverter& engine, const SeriesStep& s, std::size_t index) {
  ScopedVariant out;
  out.Get()->vt = VT_I4;
  out.Get()->lVal = 77;
  const UniqueBstr xml = Bstr(s.xml);
  switch (s.step) {
    case Step::kConvert: return {engine.XmlToWbxml(xml.Get(), out.Get()), {}, {}};
    case Step::kExecute: return {engine.BuildExecutePackage(xml.Get(), out.Get()), {}, {}};
    case Step::kDecode: {
      const ByteString bytes = Hex(s.xml);
      UniqueBstr text;
      return {
          engine.WbxmlToXml(test::Data(bytes), static_cast<std::int32_t>(bytes.size()), nullptr, text.Out()), {}, {}};
    }
    case Step::kSupply:
    case Step::kSupplyLocked: break;
  }
  // Each call carries bytes of its own.
  const ByteString payload = Payload(s.payloadSize + index).substr(index);
  ScopedVariant data;
  if (s.payloadSize > 0) SetBytes(data.Get(), payload);
  const bool locked = s.step == Step::kSupplyLocked;
  if (locked) SafeArrayLock(data.Ref().parray);
  const HRESULT hr = engine.BuildSupplyDataPackage(xml.Get(), s.id, s.maxObjSize, data.Get(), out.Get());
  if (locked) SafeArrayUnlock(data.Ref().parray);
  const std::string package = out.Ref().vt == VT_I4 ? "unwritten" : ToHex(BytesOf(out.Ref()));
  const std::string handedBack = data.Ref().vt == VT_EMPTY ? "empty" : ToHex(BytesOf(data.Ref()));
  return {hr, package, handedBack};
}

class SeriesTable : public testing::TestWithParam<SeriesCase> {};

TEST_P(SeriesTable, EachCallGivesWhatAFreshEngineGives) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  const std::vector<SeriesStep>& steps = GetParam().steps;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const StepOutcome got = RunStep(engine, steps[i], i);
    // Skipped only after the step has run on the shared engine, so that later calls meet whatever
    // it left behind.
    if (steps[i].step != Step::kSupply && steps[i].step != Step::kSupplyLocked) continue;
    CWbxmlConverter fresh(CreatePlatformDomDocument);
    // The same index gives the same payload, so a difference can come only from the history of the
    // shared engine.
    const StepOutcome expected = RunStep(fresh, steps[i], i);
    EXPECT_EQ(got.hr, expected.hr) << "call " << i;
    EXPECT_EQ(got.package, expected.package) << "call " << i;
    EXPECT_EQ(got.data, expected.data) << "call " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(SupplyData, SeriesTable, testing::ValuesIn(kSeriesCases), test::CaseName());

// A call with the text and ID of the one before builds its package from
// what that one encoded; another text, ID or shape of package loads again,
// and so does a text too long to be kept.
TEST(SupplyDataPackage, RepeatedCallsLoadOncePerTextIdAndShape) {
  int loads = 0;
  CWbxmlConverter engine([&loads] { return std::make_unique<test::CountingDocument>(loads); });
  const struct {
    std::string xml;
    ULONG id;
    std::size_t payloadSize;
    int loads;  // counted after the call
  } calls[] = {
      {"<SID>7</SID>", 3, 5, 1},       {"<SID>7</SID>", 3, 4, 1},       {"<SID>7</SID>", 3, 3, 2},
      {"<SID>7</SID>", 3, 2, 2},       {"<SID>7</SID>", 3, 0, 3},       {"<SID>7</SID>", 3, 5, 3},
      {"<SID>7</SID>", 4, 5, 4},       {"<SID>7</SID>", 3, 5, 5},       {"<SID>8</SID>", 3, 5, 6},
      {"<SID>8</SID>", 3, 5, 6},       {LongSid(60000, '7'), 3, 5, 7},  {LongSid(60000, '7'), 3, 5, 7},
      {LongSid(150000, '7'), 3, 5, 8}, {LongSid(150000, '7'), 3, 5, 9},
  };
  for (const auto& call : calls) {
    ScopedVariant data;
    if (call.payloadSize > 0) SetBytes(data.Get(), Payload(call.payloadSize));
    EXPECT_EQ(Supply(engine, call.xml.c_str(), call.id, 259, data.Get()).hr, S_FALSE);
    EXPECT_EQ(loads, call.loads) << call.xml.substr(0, 20) << " " << call.id << " " << call.payloadSize;
  }
}

// What the caller passed, to compare against after a failed build.
struct CallersData {
  VARTYPE vt;
  SAFEARRAY* array;
  ByteString bytes;
};

CallersData Snapshot(const VARIANT& data) { return {data.vt, data.parray, BytesOf(data)}; }

// Demands the same array as well as the same bytes, so a failed call may not swap in an equal
// copy. The caller must have preset wbxml to VT_I4 77 before the call.
void ExpectUntouched(const VARIANT& data, const CallersData& before, const VARIANT& wbxml) {
  EXPECT_EQ(data.vt, before.vt);
  EXPECT_EQ(data.parray, before.array);
  EXPECT_EQ(ToHex(BytesOf(data)), ToHex(before.bytes));
  EXPECT_EQ(wbxml.vt, VT_I4);
  EXPECT_EQ(wbxml.lVal, 77);
}

struct RefusedCase {
  const char* name;
  const char* xml;
  ULONG maxObjSize;
  HRESULT hr;
};

// A Data written as a start and end pair is refused, while the split table accepts the short form.
// Sizes below 256 must be caught before the allowance is subtracted: in ULONG arithmetic 255 - 256
// wraps to 4294967295. Size 256 is refused here because there are bytes to carry, and a package
// with none would never bring the caller to an end.
const RefusedCase kRefusedCases[] = {
    {"DataPairInText", "<SID>7<Data></Data></SID>", 259, E_FAIL},
    {"NoSid", "<Name>7</Name>", 259, E_FAIL},
    {"SidNotDirectlyInSupplyData", "<Name><SID>7</SID></Name>", 259, E_FAIL},
    {"NotWellFormed", "<SID>7", 259, E_FAIL},
    {"SizeBelowAllowance", "<SID>7</SID>", 255, E_INVALIDARG},
    {"ZeroSize", "<SID>7</SID>", 0, E_INVALIDARG},
    {"SizeThatCarriesNothing", "<SID>7</SID>", 256, E_INVALIDARG},
};

class RefusedTable : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTable, FailsWithDataAndPackageUntouched) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  ScopedVariant data;
  SetBytes(data.Get(), Hex("AA BB CC DD EE"));
  const CallersData before = Snapshot(data.Ref());
  VARIANT wbxml;
  wbxml.vt = VT_I4;
  wbxml.lVal = 77;
  EXPECT_EQ(engine.BuildSupplyDataPackage(Bstr(GetParam().xml).Get(), 3, GetParam().maxObjSize, data.Get(), &wbxml),
            GetParam().hr);
  ExpectUntouched(data.Ref(), before, wbxml);
}

INSTANTIATE_TEST_SUITE_P(SupplyData, RefusedTable, testing::ValuesIn(kRefusedCases), test::CaseName());

// A late step made to fail: the build reports it and loses none of the caller's bytes.
struct LateFaultCase {
  const char* name;
  std::function<void(test::DomFaults&)> fault;
  // -1 uses the real WriteByteArray; 0 makes the very first store, that of the package, fail.
  int workingStores;  // byte-array stores that succeed before the rest fail
  bool throws;
  // Rows that throw fill in S_OK, which the test does not read.
  HRESULT hr;  // when it does not throw
};

const LateFaultCase kLateFaultCases[] = {
    {"DataNotCreated", [](test::DomFaults& f) { f.createElementThrows = OLESTR("Data"); }, -1, true, S_OK},
    {"DataNotAppended", [](test::DomFaults& f) { f.appendChildFails = OLESTR("Data"); }, -1, false,
     test::kAppendFailure},
    {"MoreDataNotCreated", [](test::DomFaults& f) { f.createElementThrows = OLESTR("MoreData"); }, -1, true, S_OK},
    {"MoreDataNotAppended", [](test::DomFaults& f) { f.appendChildFails = OLESTR("MoreData"); }, -1, false,
     test::kAppendFailure},
    {"EncodingThrows", [](test::DomFaults& f) { f.nodeNameThrows = OLESTR("MoreData"); }, -1, true, S_OK},
    {"NoPlaceholderForTheChunk", [](test::DomFaults& f) { f.nodeNameHidden = OLESTR("Data"); }, -1, false, E_FAIL},
    {"PackageNotStored", [](test::DomFaults&) {}, 0, false, E_FAIL},
};

class LateFaultTable : public testing::TestWithParam<LateFaultCase> {};

TEST_P(LateFaultTable, LosesNothing) {
  // Shared with the documents that the engine creates later, which is how a fault set here reaches
  // them.
  auto faults = std::make_shared<test::DomFaults>();
  GetParam().fault(*faults);
  const int stores = GetParam().workingStores;
  CWbxmlConverter engine(test::FaultInjectingDocuments(faults),
                         stores >= 0 ? test::FailingByteArrayStore(stores) : ByteArrayStore(WriteByteArray));
  ScopedVariant data;
  // Five bytes against a room of 3 force a split. Without it no MoreData would be created and the
  // faults aimed at that element would not strike.
  SetBytes(data.Get(), Hex("AA BB CC DD EE"));
  const CallersData before = Snapshot(data.Ref());
  VARIANT wbxml;
  wbxml.vt = VT_I4;
  wbxml.lVal = 77;
  const UniqueBstr xml = Bstr("<SID>7</SID>");
  if (GetParam().throws) {
    // Execution continues after the throw, so the check that data and wbxml are untouched covers
    // both ways of failing.
    EXPECT_THROW(engine.BuildSupplyDataPackage(xml.Get(), 3, 259, data.Get(), &wbxml), _com_error);
  } else {
    EXPECT_EQ(engine.BuildSupplyDataPackage(xml.Get(), 3, 259, data.Get(), &wbxml), GetParam().hr);
  }
  ExpectUntouched(data.Ref(), before, wbxml);
}

INSTANTIATE_TEST_SUITE_P(SupplyData, LateFaultTable, testing::ValuesIn(kLateFaultCases), test::CaseName());

// A byte array of the given element type, lower bound and elements, holding bytes from its start.
void SetArray(VARIANT* variant, VARTYPE type, LONG lowerBound, ULONG elements, const ByteString& bytes) {
  SAFEARRAYBOUND bound{elements, lowerBound};
  variant->vt = static_cast<VARTYPE>(VT_ARRAY | type);
  variant->parray = SafeArrayCreate(type, 1, &bound);
  ASSERT_NE(variant->parray, nullptr);
  SafeArrayDataAccess access(variant->parray);
  ASSERT_TRUE(access.Ok());
  std::copy(bytes.begin(), bytes.end(), access.Data());
}

// Each of these arrays needs a new one for its remainder: a lower bound other than 0, elements
// wider than a byte, or the fixed-size flag. In the wide case the count of 5 elements is taken as
// 5 bytes, so the remaining storage of the VT_I4 array does not appear in the remainder.
TEST(SupplyDataPackage, ArraysThatCannotShrinkInPlaceGetANewRemainder) {
  struct Case {
    const char* name;
    VARTYPE type;
    LONG lowerBound;
    ULONG elements;
    bool fixedSize;
    const char* remainder;
  };
  const Case cases[] = {
      {"LowerBoundFive", VT_UI1, 5, 5, false, "DD EE"},
      {"WideElementsGiveTheirFirstBytes", VT_I4, 0, 5, false, "DD EE"},
      {"FixedSize", VT_UI1, 0, 5, true, "DD EE"},
  };
  for (const Case& c : cases) {
    CWbxmlConverter engine(CreatePlatformDomDocument);
    ScopedVariant data;
    SetArray(data.Get(), c.type, c.lowerBound, c.elements, Hex("AA BB CC DD EE"));
    // The flag tells the SAFEARRAY functions that the array may not be resized.
    if (c.fixedSize) data.Get()->parray->fFeatures |= FADF_FIXEDSIZE;
    const Supplied supplied = Supply(engine, "<SID>7</SID>", 3, 259, data.Get());
    EXPECT_EQ(supplied.hr, S_FALSE) << c.name;
    // Offset 17 is the Data tag: 5 header bytes, 4B 53, five bytes for ID 3, 72 and four bytes for
    // SID with its text. The seven bytes reach to the end of Data.
    EXPECT_EQ(ToHex(supplied.package.substr(17, 7)), "4C C3 03 AA BB CC 01") << c.name;
    EXPECT_EQ(ToHex(BytesOf(data.Ref())), c.remainder) << c.name;
    // Starts at -1, so a failed query cannot pass for the expected bound 0.
    LONG lower = -1;
    SafeArrayGetLBound(data.Ref().parray, 1, &lower);
    EXPECT_EQ(lower, 0) << c.name;
  }
}

// Both variants use an array that cannot shrink in place, so the remainder takes a second store,
// and that one fails. The package has been built by then, yet the caller must get neither it nor a
// shortened array.
TEST(SupplyDataPackage, RemainderNotStoredRestoresTheCallersBytes) {
  for (const bool fixedSize : {false, true}) {
    // The package is stored, the remainder is not.
    CWbxmlConverter engine(CreatePlatformDomDocument, test::FailingByteArrayStore(1));
    ScopedVariant data;
    SetArray(data.Get(), VT_UI1, fixedSize ? 0 : 5, 5, Hex("AA BB CC DD EE"));
    if (fixedSize) data.Get()->parray->fFeatures |= FADF_FIXEDSIZE;
    const CallersData before = Snapshot(data.Ref());
    VARIANT wbxml;
    wbxml.vt = VT_I4;
    wbxml.lVal = 77;
    EXPECT_EQ(engine.BuildSupplyDataPackage(Bstr("<SID>7</SID>").Get(), 3, 259, data.Get(), &wbxml), E_FAIL);
    ExpectUntouched(data.Ref(), before, wbxml);
  }
}

// A package built from what an earlier call kept fails as a fresh one does.
TEST(SupplyDataPackage, StoresFailingAfterAnEarlierCallLoseNothing) {
  for (const LONG lowerBound : {0, 5}) {
    // The first call stores its package; then the package (lower bound 0,
    // whose array shrinks in place) or the remainder (5) is not stored.
    CWbxmlConverter engine(CreatePlatformDomDocument, test::FailingByteArrayStore(lowerBound == 0 ? 1 : 2));
    ScopedVariant first;
    // Other bytes than the second call's, so anything kept from this call would be noticed in the
    // comparison.
    SetBytes(first.Get(), Hex("11 22 33 44 55"));
    ASSERT_EQ(Supply(engine, "<SID>7</SID>", 3, 259, first.Get()).hr, S_FALSE);
    ScopedVariant data;
    SetArray(data.Get(), VT_UI1, lowerBound, 5, Hex("AA BB CC DD EE"));
    const CallersData before = Snapshot(data.Ref());
    VARIANT wbxml;
    wbxml.vt = VT_I4;
    wbxml.lVal = 77;
    EXPECT_EQ(engine.BuildSupplyDataPackage(Bstr("<SID>7</SID>").Get(), 3, 259, data.Get(), &wbxml), E_FAIL)
        << lowerBound;
    ExpectUntouched(data.Ref(), before, wbxml);
  }
}

TEST(SupplyDataPackage, LockedArrayIsRefusedUntouched) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  ScopedVariant data;
  SetBytes(data.Get(), Hex("AA BB CC DD EE"));
  // Taken before the lock, so that it records the array as the caller handed it over.
  const CallersData before = Snapshot(data.Ref());
  ASSERT_EQ(SafeArrayLock(data.Ref().parray), S_OK);
  VARIANT wbxml;
  wbxml.vt = VT_I4;
  wbxml.lVal = 77;
  EXPECT_EQ(engine.BuildSupplyDataPackage(Bstr("<SID>7</SID>").Get(), 3, 259, data.Get(), &wbxml),
            DISP_E_ARRAYISLOCKED);
  // Unlocked before data goes out of scope, because a locked array cannot be destroyed.
  SafeArrayUnlock(data.Ref().parray);
  ExpectUntouched(data.Ref(), before, wbxml);
}

// An array without elements gives the same package as VT_EMPTY, with the bare Data tag 0C. The
// variant still has to end as VT_EMPTY, or a caller looping until then would not stop.
TEST(SupplyDataPackage, EmptyByteArrayIsReleased) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  ScopedVariant data;
  SetBytes(data.Get(), ByteString());
  const Supplied supplied = Supply(engine, "<SID>7</SID>", 0, 259, data.Get());
  EXPECT_EQ(supplied.hr, S_FALSE);
  EXPECT_EQ(ToHex(supplied.package), ToHex(Hex("02 81 0F 6A 00 4B 53 72 6F C3 01 37 0C 01 01 01 01")));
  EXPECT_EQ(data.Ref().vt, VT_EMPTY);
}

// A null pointer raises HResultException instead of returning a result, and the argument that was
// valid keeps its content: the bytes in data, or an output that is still VT_EMPTY.
TEST(SupplyDataPackage, NullPointersRaiseAndLoseNothing) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  ScopedVariant data;
  SetBytes(data.Get(), Hex("AA BB CC DD EE"));
  const UniqueBstr xml = Bstr("<SID>7</SID>");
  EXPECT_THROW(engine.BuildSupplyDataPackage(xml.Get(), 3, 259, data.Get(), nullptr), HResultException);
  EXPECT_EQ(ToHex(BytesOf(data.Ref())), "AA BB CC DD EE");
  ScopedVariant wbxml;
  EXPECT_THROW(engine.BuildSupplyDataPackage(xml.Get(), 3, 259, nullptr, wbxml.Get()), HResultException);
  EXPECT_EQ(wbxml.Ref().vt, VT_EMPTY);
}

}  // namespace
}  // namespace kestrune
