// XmlToWbxml straight from the parser against XmlToWbxml through the tree,
// on the same texts: the same bytes, results and tag table after.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dom_backends/platform_dom_document.h"
#include "engine/wbxml_converter.h"
#include "platform/errors.h"
#include "tests/differential/case_generator.h"
#include "tests/differential/xml_generator.h"
#include "tests/libxml2_failing_allocator.h"
#include "tests/test_support.h"
#include "tests/tree_only_document.h"

namespace kestrune {
namespace {

using differential::Units;
using test::CreateTreeOnlyDocument;

// What one call gave: its result or what it raised, and the stream.
std::string Outcome(CWbxmlConverter& engine, const UniqueBstr& xml) {
  ScopedVariant out;
  try {
    const HRESULT hr = engine.XmlToWbxml(xml.Get(), out.Get());
    return std::to_string(hr) + (SUCCEEDED(hr) ? " " + test::ToHex(test::BytesOf(out.Ref())) : std::string());
  } catch (const HResultException& error) {
    return "raised " + std::to_string(error.Error());
  }
}

// Two engines that must stay alike, one streaming, one walking its tree.
struct EnginePair {
  CWbxmlConverter streaming{CreatePlatformDomDocument};
  CWbxmlConverter tree{CreateTreeOnlyDocument};

  void ExpectSame(const UniqueBstr& xml) {
    ASSERT_NE(streaming.Document()->ContentStream(), nullptr);
    ASSERT_EQ(tree.Document()->ContentStream(), nullptr);
    EXPECT_EQ(Outcome(streaming, xml), Outcome(tree, xml));
    // Unknown names recorded alike: the decoder names token 0 by them.
    ASSERT_EQ(streaming.TagTable()->Size(), tree.TagTable()->Size());
    const OleString* streamingName = streaming.TagTable()->NameOf(CTagTable::kUnknownToken);
    const OleString* treeName = tree.TagTable()->NameOf(CTagTable::kUnknownToken);
    ASSERT_EQ(streamingName == nullptr, treeName == nullptr);
    if (streamingName != nullptr) {
      EXPECT_EQ(*streamingName, *treeName);
    }
  }
  void ExpectSame(OleStringView xml) { ExpectSame(UniqueBstr::Copy(xml)); }
};

TEST(Libxml2Stream, GeneratedCasesGiveWhatTheTreeGives) {
  constexpr std::uint64_t kSeed = 0x4B65737472756E65ull;
  constexpr std::uint32_t kCases = 5000;
  differential::CaseGenerator generator(kSeed);
  for (std::uint32_t index = 0; index < kCases; ++index) {
    const differential::Case generated = generator.Next(index);
    EnginePair engines;
    for (const differential::Call& call : generated.calls) {
      if (call.method != differential::Method::ConvertToWBXML) continue;
      SCOPED_TRACE("case " + std::to_string(index) + ": " + generated.shape);
      engines.ExpectSame(call.xml.null ? UniqueBstr() : UniqueBstr::Copy(call.xml.units));
      if (testing::Test::HasFailure()) return;
    }
  }
}

// Texts whose every piece the stream must join, drop or keep as the tree does.
const char* const kAwkwardTexts[] = {
    "",
    " ",
    "<Vornal/>",
    "\xEF\xBB\xBF<Vornal/>",
    "\xEF\xBB\xBF\xEF\xBB\xBF<Vornal/>",
    "<?xml version=\"1.0\"?><!--c--><?pi x?><Vornal><ID>1</ID></Vornal><!--after--><?pi?>\n",
    "<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><Vornal/>",
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Name>\xC3\xA9</Name>",
    "<Vornal><Name><![CDATA[a]]><![CDATA[b]]></Name></Vornal>",
    "<Vornal><Name><![CDATA[a]]> <![CDATA[b]]></Name></Vornal>",
    "<Vornal><Name><![CDATA[a]]>x<![CDATA[b]]>y</Name></Vornal>",
    "<Vornal><Name><![CDATA[]]></Name><ID><![CDATA[ ]]></ID></Vornal>",
    "<Vornal><Name>a&lt;b&#233;&#x1F600;&amp;&gt;&quot;&apos;c</Name></Vornal>",
    "<Vornal><Name>&#32;&#10;</Name><ID>&#x20;</ID></Vornal>",
    "<Vornal><Name> \t\r\n </Name><ID>\r\n</ID></Vornal>",
    "<Vornal><Name> <!--c--> </Name><ID> <?p?> x </ID></Vornal>",
    "<Vornal><Name>a<!--c-->b</Name></Vornal>",
    ("<Vornal xml:space=\"preserve\"><Name> </Name><ID xml:space=\"default\"> </ID>"
     "<Task xml:space=\"x\"> </Task></Vornal>"),
    "<Vornal xml:space='preserve'>\n <Name>\n  <ID> </ID>\n </Name>\n</Vornal>",
    "<Vornal xml:space=\"&#112;reserve\"> </Vornal>",
    "<Vornal><Unknown/><Other> </Other><p:Q xmlns:p=\"urn:p\"><p:Q/></p:Q><Vornal xmlns=\"urn:d\"/></Vornal>",
    "<Vornal><xml:Name/></Vornal>",
    "<Vornal><Data>raw < not xml &</Data><Data>xy</Data><Name><Data><Inner/></Data></Name></Vornal>",
    "<Vornal><Data></Data><Data/></Vornal>",
    "<Vornal><Data>a<Unknown1/></Vornal>",
    "<Vornal></Data>abc<Data></Vornal>",
    "<Vornal><Data>abc</Data><Data><Unknown2>text</Unknown2><!--c--></Data></Vornal>",
    "<Vornal><Unknown3/><Name>",
    "<Vornal><Unknown4/></Vornal><Extra/>",
    "<Vornal><Unknown5/></Vornal>trailing",
    "<Vornal><Unknown6/><p:Q/></Vornal>",
    "<Vornal><Unknown7 a=\"1\" a=\"2\"/></Vornal>",
    "<Vornal><Unknown8/>&undefined;</Vornal>",
    "<!DOCTYPE Vornal [<!ENTITY e \"x\">]><Vornal>&e;</Vornal>",
    "<Vornal><Name xml:id=\"1x\"/></Vornal>",
    "<Vornal><Name xml:id=\"a\"/><ID xml:id=\"a\"/></Vornal>",
    "<Vornal><Name xml:lang=\"en\" xml:base=\"http://x/\"/></Vornal>",
    "<Vornal><Name xml:id=\"\"/></Vornal>",
    "<Vornal><Name xml:id=\"a&amp;b\"/></Vornal>",
    "<Vornal><Name xml:id=\"a\"/><Data>x</Data><Data><ID xml:id=\"a\"/></Data></Vornal>",
    "<Vornal><Name xml:id=\"a\"/><Data>x</Data><Data><ID xml:id=\"b\"/></Data></Vornal>",
    "<Vornal><Name>\x01</Name></Vornal>",
    "<Vornal>\xEF\xBF\xBE</Vornal>",
    "<Vornal><Name>]]></Name></Vornal>",
    "<Data>abc</Data>",
    "<!--c--><Data>abc<Name/></Data><?p?>",
    "<Vornal xmlns=\"urn:x\"><ID/><N\xC3\xA4me/><p:\xC3\x9C xmlns:p=\"u\"/></Vornal>",
};

TEST(Libxml2Stream, AwkwardTextsGiveWhatTheTreeGives) {
  EnginePair engines;
  testing::internal::CaptureStderr();
  for (const char* text : kAwkwardTexts) {
    SCOPED_TRACE(text);
    engines.ExpectSame(Units(text));
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Texts of the sizes at which the parser's buffers and the stream's length
// bytes change: long texts, CDATA and white space in many pieces.
TEST(Libxml2Stream, LongPiecesGiveWhatTheTreeGives) {
  EnginePair engines;
  for (const std::size_t size : {127u, 128u, 299u, 300u, 301u, 4095u, 4096u, 4097u, 20000u, 70000u}) {
    SCOPED_TRACE(size);
    const std::string chars(size, 'a');
    const std::string blanks(size, ' ');
    std::string mixed;
    while (mixed.size() < size) mixed += "\xC3\xA9&amp;\r\n";
    for (const std::string& xml :
         {"<Name>" + chars + "</Name>", "<Name><![CDATA[" + chars + "]]></Name>",
          "<Vornal><Name>" + blanks + "</Name>" + blanks + "<ID/></Vornal>",
          "<Vornal xml:space=\"preserve\">" + blanks + "</Vornal>", "<Name>" + mixed + "</Name>",
          "<Name><![CDATA[" + mixed + "]]>" + mixed + "</Name>"}) {
      engines.ExpectSame(Units(xml));
    }
  }
  std::string wide = "<Vornal>";
  for (int i = 0; i < 3000; ++i)
    wide += "<Unknown" + std::to_string(i % 70) + "> <ID>x</ID></Unknown" + std::to_string(i % 70) + ">";
  engines.ExpectSame(Units(wide + "</Vornal>"));
  engines.ExpectSame(Units(wide));
}

TEST(Libxml2Stream, NestingAtAndPastTheBound) {
  EnginePair engines;
  for (const int depth : {256, 257}) {
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += "<Name>";
    xml += "x";
    for (int i = 0; i < depth; ++i) xml += "</Name>";
    SCOPED_TRACE(depth);
    engines.ExpectSame(Units(xml));
  }
}

// Whichever of the parser's allocations fails, the stream is whole or the
// call fails as a failed load does, out untouched and no name recorded.
TEST(Libxml2Stream, RunningOutOfMemoryNeverGivesPartOfTheStream) {
  std::string xml = "<Vornal xmlns:p=\"urn:p\">";
  for (int i = 0; i < 30; ++i) {
    xml += "<p:Q n=\"1\">t&amp;" + std::to_string(i) + "</p:Q> <Unknown" + std::to_string(i) + "/>";
  }
  xml += "<!--c--><Name><![CDATA[d]]></Name><Data>abc</Data></Vornal>";
  const UniqueBstr text = UniqueBstr::Copy(Units(xml));
  CWbxmlConverter engine(CreatePlatformDomDocument);
  const std::size_t names = engine.TagTable()->Size();
  const std::string whole = Outcome(engine, text);
  CWbxmlConverter fresh(CreatePlatformDomDocument);
  testing::internal::CaptureStderr();
  int failures = 0;
  test::FailingAllocator allocator;
  for (long failing = 0;; ++failing) {
    allocator.Fail(failing);
    ScopedVariant out;
    const HRESULT hr = fresh.XmlToWbxml(text.Get(), out.Get());
    const bool failed = test::FailingAllocator::Failed();
    allocator.Fail(-1);
    if (!failed) {
      EXPECT_EQ(hr, S_FALSE);
      break;
    }
    if (hr == S_FALSE) {
      EXPECT_EQ(std::to_string(hr) + " " + test::ToHex(test::BytesOf(out.Ref())), whole) << "allocation " << failing;
    } else {
      ++failures;
      EXPECT_EQ(hr, E_FAIL) << "allocation " << failing;
      EXPECT_EQ(out.Ref().vt, VT_EMPTY);
      EXPECT_EQ(fresh.TagTable()->Size(), names) << "allocation " << failing;
    }
  }
  EXPECT_GT(failures, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Libxml2Stream, StreamingLeavesTheDocumentEmpty) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  ASSERT_NE(engine.PrepareDocument(OLESTR("<Vornal><ID/></Vornal>"), nullptr), nullptr);
  ScopedVariant out;
  ASSERT_EQ(engine.XmlToWbxml(test::Bstr("<Vornal/>").Get(), out.Get()), S_FALSE);
  EXPECT_EQ(engine.Document()->FirstChild(), nullptr);
}

}  // namespace
}  // namespace kestrune
