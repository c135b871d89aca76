// XmlToWbxml straight from the parser against XmlToWbxml through the tree,
// on the same texts: the same bytes, results and tag table after.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "dom_backends/platform_dom_document.h"
#include "engine/wbxml_converter.h"
#include "platform/errors.h"
#include "tests/differential/case_generator.h"
#include "tests/differential/xml_generator.h"
#include "tests/test_support.h"
#include "tests/stream_comparison.h"

namespace kestrune {
namespace {

using differential::Units;
using test::EnginePair;

TEST(ContentStream, GeneratedCasesGiveWhatTheTreeGives) {
  differential::CaseGenerator generator(differential::kCasesStart);
  std::size_t compared = 0;
  std::size_t streamed = 0;
  for (std::uint32_t index = 0; index < differential::kCaseCount; ++index) {
    const differential::Case generated = generator.Next(index);
    EnginePair engines;
    for (const differential::Call& call : generated.calls) {
      if (call.method != differential::Method::ConvertToWBXML) continue;
      SCOPED_TRACE("case " + std::to_string(index) + ": " + generated.shape);
      engines.ExpectSame(call.xml.null ? UniqueBstr() : UniqueBstr::Copy(call.xml.units));
      if (testing::Test::HasFailure()) return;
    }
    compared += engines.compared;
    streamed += engines.streamed;
  }
  // Texts that a backend loads as a tree instead compare nothing: enough stream.
  std::printf("streamed %zu of %zu\n", streamed, compared);
  EXPECT_GT(streamed, compared / 4);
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
    " <Vornal/>",
    "\n<?xml version=\"1.0\"?><Vornal/>",
    "<Vornal><Name>a&#13;b&#x0D;c&#0013;d&#xd;</Name><ID>\r\n\r</ID></Vornal>",
    "<Vornal><Name>&#130;&#x0E;&#3;</Name></Vornal>",
    "<?xml version=\"1.0\" encoding=\"windows-1252\"?><Name>\xC3\xA9</Name>",
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><Name>\xC3\xA9</Name>",
    "<?xml version=\"1.0\" encoding=\"UTF-16\"?><Name>\xC3\xA9</Name>",
    "<?xml version='1.0' encoding='UTF-16' standalone='yes'?><Name>\xC3\xA9</Name>",
    "<?xml version=\"1.0\" encoding=UTF-8?><Name/>",
    "<Vornal><Name>a<?p x?>b</Name><?q?></Vornal>",
    "<Vornal\"x\"/>",
    "<Vornal =\"1\"/>",
    "< Vornal/>",
    "<Vornal<Name/>",
    "<Vornal\x01/>",
    "<Vornal a=\"<b\"/>",
    "<Vornal a=\"b>c\"><Name\ta='1'/><ID\n/><Task\r\n></Task ></Vornal\t>",
    "<Vornal><Name>\xF0\x9F\x98\x80&amp;\xF0\x9F\x98\x80</Name></Vornal>",
};

TEST(ContentStream, AwkwardTextsGiveWhatTheTreeGives) {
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
TEST(ContentStream, LongPiecesGiveWhatTheTreeGives) {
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
  // Past the run without a start tag that Wine's reader is given.
  for (const std::size_t size : {500u, 511u, 512u, 513u, 600u}) {
    engines.ExpectSame(Units("<Vornal><Name>" + std::string(size - 8, 'a') + "</Name></Vornal>"));
  }
  // More names than a stream keeps keys for.
  std::string names = "<Vornal>";
  for (int i = 0; i < 1100; ++i)
    names += "<Unknown" + std::to_string(i) + "><Name/></Unknown" + std::to_string(i) + ">";
  engines.ExpectSame(Units(names + "<Unknown7/><Name/></Vornal>"));
  std::string wide = "<Vornal>";
  for (int i = 0; i < 3000; ++i)
    wide += "<Unknown" + std::to_string(i % 70) + "> <ID>x</ID></Unknown" + std::to_string(i % 70) + ">";
  engines.ExpectSame(Units(wide + "</Vornal>"));
  engines.ExpectSame(Units(wide));
}

TEST(ContentStream, NestingAtAndPastTheBound) {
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

TEST(ContentStream, StreamingLeavesTheDocumentEmpty) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  ASSERT_NE(engine.PrepareDocument(OLESTR("<Vornal><ID/></Vornal>"), nullptr), nullptr);
  ScopedVariant out;
  ASSERT_EQ(engine.XmlToWbxml(test::Bstr("<Vornal/>").Get(), out.Get()), S_FALSE);
  EXPECT_EQ(engine.Document()->FirstChild(), nullptr);
}

// Throws at its n-th event, counting every method from 1; records nothing.
class ThrowingSink final : public DomContentSink {
 public:
  explicit ThrowingSink(int n) : m_left(n) {}
  bool StartElement(std::string_view, const void*) override { return Event(), true; }
  void EndElement() override { Event(); }
  void StartText() override { Event(); }
  void AppendText(std::string_view) override { Event(); }
  void EndText(bool) override { Event(); }
  void OtherNode() override { Event(); }
  int Events() const { return m_events; }

 private:
  void Event() {
    ++m_events;
    if (--m_left == 0) throw HResultException(E_UNEXPECTED);
  }
  int m_left;
  int m_events = 0;
};

// What the sink throws leaves Stream once the text has loaded, after the
// parse, and never when it does not load; the sink hears nothing more.
TEST(ContentStream, WhatTheSinkThrowsLeavesOnlyATextThatLoads) {
  const OleString loads = Units("<Vornal><Name>a&amp;b</Name>  <ID xml:space='preserve'> </ID><Size>1</Size></Vornal>");
  const OleString fails =
      Units("<Vornal><Name>a&amp;b</Name>  <ID xml:space='preserve'> </ID><Size>1</Size></Vornal><x/>");
  CWbxmlConverter engine(CreatePlatformDomDocument);
  ASSERT_TRUE(engine.DocumentStreams(loads));
  DomContentStream& stream = *engine.Document()->ContentStream();
  ThrowingSink counting(0);
  ASSERT_TRUE(stream.Stream(loads, counting));
  ASSERT_GT(counting.Events(), 8);
  for (int n = 1; n <= counting.Events(); ++n) {
    SCOPED_TRACE(n);
    ThrowingSink throwing(n);
    try {
      stream.Stream(loads, throwing);
      ADD_FAILURE() << "nothing thrown";
    } catch (const HResultException& error) {
      EXPECT_EQ(error.Error(), E_UNEXPECTED);
    }
    EXPECT_EQ(throwing.Events(), n);
    ThrowingSink unloadable(n);
    EXPECT_FALSE(stream.Stream(fails, unloadable));
    EXPECT_EQ(unloadable.Events(), n);
  }
}

}  // namespace
}  // namespace kestrune
