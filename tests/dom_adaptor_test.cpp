// The DOM adaptor: the same texts give the same trees and answers on every
// target's backend.
#include "dom_backends/platform_dom_document.h"
#include "engine/dom.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "engine/utf8.h"
#include "engine/wbxml_converter.h"
#include "engine/wbxml_framing.h"
#include "platform/errors.h"
#include "tests/test_support.h"

namespace kestrune {
namespace {

using test::Ascii;

// ASCII as it stands, "\n" for a line feed and \uXXXX for anything else.
std::string Escaped(OleStringView text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const OLECHAR c : text) {
    const unsigned unit = static_cast<unsigned>(c) & 0xFFFF;
    if (unit == '\n') {
      out += "\\n";
    } else if (unit >= 0x20 && unit < 0x7F) {
      out.push_back(static_cast<char>(unit));
    } else {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out.push_back(digits[(unit >> shift) & 15]);
    }
  }
  return out;
}

// type:name[text], checking that Kind and AppendTextUtf8 agree with
// NodeTypeString and Text.
std::string Describe(DomNode& node) {
  const OleString type = node.NodeTypeString();
  const DomNodeKind kind = type == OLESTR("element")        ? DomNodeKind::kElement
                           : type == OLESTR("text")         ? DomNodeKind::kText
                           : type == OLESTR("cdatasection") ? DomNodeKind::kCdataSection
                                                            : DomNodeKind::kOther;
  const OleString text = node.Text();
  EXPECT_EQ(node.Kind(), kind) << Ascii(type);
  ByteString utf8;
  node.AppendTextUtf8(utf8);
  EXPECT_EQ(utf8, ToUtf8(text)) << Escaped(text);
  return Ascii(type) + ":" + Escaped(node.NodeName()) + "[" + Escaped(text) + "]";
}

// What ForEachChild lends, one Describe each.
class ChildRecorder final : public DomNodeVisitor {
 public:
  void Visit(DomNode& child) override { seen += (seen.empty() ? "" : " ") + Describe(child); }
  std::string seen;
};

// type:name[text](children...), checking that HasChildNodes, FirstChild and
// ForEachChild agree with the child list.
std::string Dump(DomNode& node) {
  std::string out = Describe(node);
  DomNodeListPtr children = node.ChildNodes();
  if (children == nullptr) return out + "(no list)";
  std::string inner;
  std::string described;
  for (DomNodePtr child = children->NextNode(); child != nullptr; child = children->NextNode()) {
    described += (described.empty() ? "" : " ") + Describe(*child);
    inner += (inner.empty() ? "" : " ") + Dump(*child);
  }
  EXPECT_EQ(children->NextNode(), nullptr);
  EXPECT_EQ(node.HasChildNodes(), !inner.empty()) << out;
  EXPECT_EQ(node.FirstChild() != nullptr, !inner.empty()) << out;
  ChildRecorder recorder;
  node.ForEachChild(recorder);
  EXPECT_EQ(recorder.seen, described) << out;
  return inner.empty() ? out : out + "(" + inner + ")";
}

// The document's first child, where every walk starts.
std::string DumpFirstChild(DomDocument& document) {
  DomNodePtr first = document.FirstChild();
  return first == nullptr ? "(none)" : Dump(*first);
}

class DomAdaptor : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(m_document, nullptr); }

  // Loads text, which must load; returns the document's first child.
  DomNodePtr Load(OleStringView text) {
    EXPECT_TRUE(m_document->LoadXml(text)) << Escaped(text);
    return m_document->FirstChild();
  }

  DomDocumentPtr m_document = CreatePlatformDomDocument();
};

struct TreeCase {
  const OLECHAR* xml;
  const char* dump;
};

const TreeCase kTrees[] = {
    // Whitespace-only text is dropped, even as an element's only child.
    {OLESTR("<a>x</a>"), "element:a[x](text:#text[x])"},
    {OLESTR("<a>   </a>"), "element:a[]"},
    {OLESTR("<a>\r\n\t</a>"), "element:a[]"},
    {OLESTR(" \n<a/>\n "), "element:a[]"},
    {OLESTR("<a>&#32;</a>"), "element:a[]"},
    {OLESTR("<a>\n  <b>1</b>\n  <c>2</c>\n</a>"),
     "element:a[1 2](element:b[1](text:#text[1]) element:c[2](text:#text[2]))"},
    // A text node's text is untrimmed; an element's is trimmed, with one space
    // where whitespace was dropped between two pieces.
    {OLESTR("<a> x </a>"), "element:a[x](text:#text[ x ])"},
    {OLESTR("<a><b>x</b>   <c>y</c></a>"), "element:a[x y](element:b[x](text:#text[x]) element:c[y](text:#text[y]))"},
    {OLESTR("<a><b> p </b><c> q </c></a>"),
     "element:a[p  q](element:b[p](text:#text[ p ]) element:c[q](text:#text[ q ]))"},
    {OLESTR("<a> <b> </b> <c>y</c> z </a>"), "element:a[y z](element:b[] element:c[y](text:#text[y]) text:#text[ z ])"},
    {OLESTR("<a>x<b/> </a>"), "element:a[x](text:#text[x] element:b[])"},
    {OLESTR("<a>&#160;\x3000</a>"), "element:a[\\u00A0\\u3000](text:#text[\\u00A0\\u3000])"},
    // xml:space="preserve" keeps whitespace and untrimmed text; "default" ends it.
    {OLESTR("<a xml:space=\"preserve\">  <b/> </a>"), "element:a[   ](text:#text[  ] element:b[] text:#text[ ])"},
    {OLESTR("<a xml:space=\"preserve\"> <b> p </b> </a>"),
     "element:a[  p  ](text:#text[ ] element:b[ p ](text:#text[ p ]) text:#text[ ])"},
    {OLESTR("<a xml:space=\"preserve\"><b xml:space=\"default\"> <c/> </b> </a>"),
     "element:a[ ](element:b[](element:c[]) text:#text[ ])"},
    {OLESTR("<a xml:space=\"preserve\"><b xml:space=\"other\"> <c/> </b></a>"),
     "element:a[  ](element:b[  ](text:#text[ ] element:c[] text:#text[ ]))"},
    {OLESTR("<a xml:space=\"other\"> <b/> </a>"), "element:a[](element:b[])"},
    // References are resolved; line ends are normalised.
    {OLESTR("<a>a &amp; b &#65;&#x42;&lt;&gt;&quot;&apos;</a>"), "element:a[a & b AB<>\"'](text:#text[a & b AB<>\"'])"},
    {OLESTR("<a>x\r\ny\rz</a>"), "element:a[x\\ny\\nz](text:#text[x\\ny\\nz])"},
    {OLESTR("<a>\xD83D\xDE00&#x1F600;</a>"),
     "element:a[\\uD83D\\uDE00\\uD83D\\uDE00](text:#text[\\uD83D\\uDE00\\uD83D\\uDE00])"},
    // Comments and processing instructions are nodes without text of the element.
    {OLESTR("<a>x<!--c-->y</a>"), "element:a[xy](text:#text[x] comment:#comment[c] text:#text[y])"},
    {OLESTR("<a><!-- c --></a>"), "element:a[](comment:#comment[ c ])"},
    {OLESTR("<a>x<?p q?>y</a>"), "element:a[xy](text:#text[x] processinginstruction:p[q] text:#text[y])"},
    // CDATA content is text as written, and element text is never trimmed into it.
    {OLESTR("<a> t <![CDATA[ c ]]> u </a>"),
     "element:a[t  c  u](text:#text[ t ] cdatasection:#cdata-section[ c ] text:#text[ u ])"},
    {OLESTR("<a> <![CDATA[ x ]]> </a>"), "element:a[ x ](cdatasection:#cdata-section[ x ])"},
    {OLESTR("<a><![CDATA[<b>&amp;</b>]]></a>"), "element:a[<b>&amp;</b>](cdatasection:#cdata-section[<b>&amp;</b>])"},
    // Whitespace between sections, comments and instructions is dropped too,
    // and two sections stay two.
    {OLESTR("<a><![CDATA[x]]> <![CDATA[y]]>\n<!--c--> <?p q?> </a>"),
     "element:a[x y](cdatasection:#cdata-section[x] cdatasection:#cdata-section[y] comment:#comment[c] "
     "processinginstruction:p[q])"},
    // What comes before the root element is the document's first child.
    {OLESTR("<?xml version=\"1.0\"?><a/>"), "processinginstruction:xml[version=\"1.0\"]"},
    {OLESTR("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>\x00E9</a>"),
     "processinginstruction:xml[version=\"1.0\" encoding=\"ISO-8859-1\"]"},
    {OLESTR("<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\n<a/>"),
     "processinginstruction:xml[version=\"1.0\" encoding=\"UTF-16\"]"},
    {OLESTR("\xFEFF<?xml version=\"1.0\"?><a/>"), "processinginstruction:xml[version=\"1.0\"]"},
    {OLESTR("\xFEFF<a/>"), "element:a[]"},
    {OLESTR("<!-- first --><a/>"), "comment:#comment[ first ]"},
    {OLESTR("<?pi data?><a/>"), "processinginstruction:pi[data]"},
    // Attributes are not children; prefixed names read as written.
    {OLESTR("<a b=\"1\" c='2'>x</a>"), "element:a[x](text:#text[x])"},
    {OLESTR("<p:a xmlns:p=\"urn:p\" p:b=\"1\"><p:c/><d xmlns=\"urn:d\"/></p:a>"),
     "element:p:a[](element:p:c[] element:d[])"},
    // A DOCTYPE that is only characters of a comment, CDATA section, PI or value.
    {OLESTR("<a><!-- <!DOCTYPE a> --></a>"), "element:a[](comment:#comment[ <!DOCTYPE a> ])"},
    {OLESTR("<a><![CDATA[<!DOCTYPE a>]]></a>"), "element:a[<!DOCTYPE a>](cdatasection:#cdata-section[<!DOCTYPE a>])"},
    {OLESTR("<?pi <!DOCTYPE a>?><a/>"), "processinginstruction:pi[<!DOCTYPE a>]"},
    {OLESTR("<a b=\"&lt;!DOCTYPE a>\"/>"), "element:a[]"},
};

TEST_F(DomAdaptor, SameTextGivesSameTree) {
  for (const TreeCase& c : kTrees) {
    SCOPED_TRACE(Escaped(c.xml));
    ASSERT_TRUE(m_document->LoadXml(c.xml));
    EXPECT_EQ(DumpFirstChild(*m_document), c.dump);
  }
}

// White space beside non-ASCII characters, references, CR LF line ends, tabs,
// comments and xml:space, where a parser's own trimming would cut text in
// chunks: the tree (long ones shortened), and the encoded body after the header.
struct WhiteSpaceCase {
  OleString xml;
  const char* dump;
  const char* body;
};

// count copies of c.
OleString Repeated(std::size_t count, OLECHAR c) { return OleString(count, c); }

// The first and last 100 characters of a long text.
std::string Shortened(const std::string& text) {
  return text.size() <= 200 ? text : text.substr(0, 100) + "..." + text.substr(text.size() - 100);
}

const WhiteSpaceCase kWhiteSpaceCases[] = {
    {OLESTR("<Name>\n  \x00E9<ID/></Name>"), "element:Name[\\u00E9](text:#text[\\n  \\u00E9] element:ID[])",
     "64 C3 05 0A 20 20 C3 A9 1A 01"},
    {OLESTR("<Name> &#233;<ID/></Name>"), "element:Name[\\u00E9](text:#text[ \\u00E9] element:ID[])",
     "64 C3 03 20 C3 A9 1A 01"},
    {OLESTR("<Name> &amp;<ID/></Name>"), "element:Name[&](text:#text[ &] element:ID[])", "64 C3 02 20 26 1A 01"},
    {OLESTR("<Name>  \x4E2D\x6587  </Name>"), "element:Name[\\u4E2D\\u6587](text:#text[  \\u4E2D\\u6587  ])",
     "64 C3 0A 20 20 E4 B8 AD E6 96 87 20 20 01"},
    {OLESTR("<Name><ID/>\n  \x00E9</Name>"), "element:Name[\\u00E9](element:ID[] text:#text[\\n  \\u00E9])",
     "64 1A C3 05 0A 20 20 C3 A9 01"},
    {OLESTR("<Name><!--c-->\n  \x00E9<ID/></Name>"),
     "element:Name[\\u00E9](comment:#comment[c] text:#text[\\n  \\u00E9] element:ID[])",
     "64 C3 05 0A 20 20 C3 A9 1A 01"},
    {OLESTR("<Name><?p x?>\n  \x00E9</Name>"),
     "element:Name[\\u00E9](processinginstruction:p[x] text:#text[\\n  \\u00E9])", "64 C3 05 0A 20 20 C3 A9 01"},
    {OLESTR("<Name>&#233; </Name>"), "element:Name[\\u00E9](text:#text[\\u00E9 ])", "64 C3 03 C3 A9 20 01"},
    {OLESTR("<Name>&amp; </Name>"), "element:Name[&](text:#text[& ])", "64 C3 02 26 20 01"},
    {OLESTR("<Name>&#x20;\x00E9<ID/></Name>"), "element:Name[\\u00E9](text:#text[ \\u00E9] element:ID[])",
     "64 C3 03 20 C3 A9 1A 01"},
    {OLESTR("<Name>abc\r\n</Name>"), "element:Name[abc](text:#text[abc\\n])", "64 C3 04 61 62 63 0A 01"},
    {OLESTR("<Value>50 \r\n</Value>"), "element:Value[50](text:#text[50 \\n])", "7C C3 04 35 30 20 0A 01"},
    {OLESTR("<Name>\x00E9\r\n<ID/>\r\n</Name>"), "element:Name[\\u00E9](text:#text[\\u00E9\\n] element:ID[])",
     "64 C3 03 C3 A9 0A 1A 01"},
    {OLESTR("<Name>a\t\r\nb</Name>"), "element:Name[a\\u0009\\nb](text:#text[a\\u0009\\nb])",
     "64 C3 04 61 09 0A 62 01"},
    {OLESTR("<Name>\t&amp;\t</Name>"), "element:Name[&](text:#text[\\u0009&\\u0009])", "64 C3 03 09 26 09 01"},
    {OLESTR("<Name>x\t&#233;\t<ID/>\t</Name>"),
     "element:Name[x\\u0009\\u00E9](text:#text[x\\u0009\\u00E9\\u0009] element:ID[])", "64 C3 05 78 09 C3 A9 09 1A 01"},
    {OLESTR("<Name> \xD83D\xDE00 </Name>"), "element:Name[\\uD83D\\uDE00](text:#text[ \\uD83D\\uDE00 ])",
     "64 C3 06 20 F0 9F 98 80 20 01"},
    {OLESTR("<Name>\t\x4E2D\r\n\x6587\t</Name>"),
     "element:Name[\\u4E2D\\n\\u6587](text:#text[\\u0009\\u4E2D\\n\\u6587\\u0009])",
     "64 C3 09 09 E4 B8 AD 0A E6 96 87 09 01"},
    {OLESTR("<Name>&#10;&#9;<ID/>&#13;</Name>"), "element:Name[](element:ID[])", "64 1A 01"},
    {OLESTR("<Name>&#160;<ID/> &#xA0; </Name>"),
     "element:Name[\\u00A0 \\u00A0](text:#text[\\u00A0] element:ID[] text:#text[ \\u00A0 ])",
     "64 C3 02 C2 A0 1A C3 04 20 C2 A0 20 01"},
    {OLESTR("<Vornal>\r\n <Name>\x00E9</Name>\r\n <ID>7</ID>\r\n</Vornal>"),
     "element:Vornal[\\u00E9 7](element:Name[\\u00E9](text:#text[\\u00E9]) element:ID[7](text:#text[7]))",
     "4B 64 C3 02 C3 A9 01 5A C3 01 37 01 01"},
    {OLESTR("<Vornal xml:space=\"preserve\"><Name> \x00E9 </Name> <ID/>\r\n</Vornal>"),
     "element:Vornal[ \\u00E9  \\n](element:Name[ \\u00E9 ](text:#text[ \\u00E9 ]) text:#text[ ] element:ID[] "
     "text:#text[\\n])",
     "4B 64 C3 04 20 C3 A9 20 01 C3 01 20 1A C3 01 0A 01"},
    {OLESTR("<Vornal xml:space=\"preserve\"><Name xml:space=\"default\">\n \x00E9<ID/> </Name>\t</Vornal>"),
     "element:Vornal[\\n \\u00E9 \\u0009](element:Name[\\u00E9](text:#text[\\n \\u00E9] element:ID[]) "
     "text:#text[\\u0009])",
     "4B 64 C3 04 0A 20 C3 A9 1A 01 C3 01 09 01"},
    {OLESTR("<Vornal><Name xml:space=\"preserve\">\t<ID>\r\n</ID>&#233; </Name> </Vornal>"),
     "element:Vornal[\\u00E9](element:Name[\\u0009\\n\\u00E9 ](text:#text[\\u0009] element:ID[\\n](text:#text[\\n]) "
     "text:#text[\\u00E9 ]))",
     "4B 64 C3 01 09 5A C3 01 0A 01 C3 03 C3 A9 20 01 01"},
    // Runs of non-ASCII characters longer than a parser's read-ahead.
    {OLESTR("<Name> ") + Repeated(700, 0x00E9) + OLESTR(" \n<ID/>\n") + Repeated(5, 0x4E2D) + OLESTR("\n</Name>"),
     "element:Name["
     "\\u00E9\\u00E9\\u00E9\\u00E9\\u00E9\\u00E9\\u00E9\\u00E9\\u00E9\\u00E9\\u00E9\\u00E9\\u00E9\\u00E9\\u0..."
     "u00E9\\u00E9\\u00E9\\u00E9\\u00E9\\u00E9 \\n] element:ID[] "
     "text:#text[\\n\\u4E2D\\u4E2D\\u4E2D\\u4E2D\\u4E2D\\n])",
     "64 C3 8A 7B 20 C3 A9 C3 A9 C3 A9 C3 A9 C3 A9 C3 A9 C3 A9 C3 A9 C3 A9 C3 A9 C3 A9 C3 A9 C3 A9 C3 A9 C...9 C3 A9 "
     "C3 A9 C3 A9 C3 A9 C3 A9 20 0A 1A C3 11 0A E4 B8 AD E4 B8 AD E4 B8 AD E4 B8 AD E4 B8 AD 0A 01"},
};

TEST_F(DomAdaptor, WhiteSpaceGivesTheSameTreeTextAndBytes) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  for (const WhiteSpaceCase& c : kWhiteSpaceCases) {
    SCOPED_TRACE(Escaped(c.xml));
    ASSERT_TRUE(m_document->LoadXml(c.xml));
    EXPECT_EQ(Shortened(DumpFirstChild(*m_document)), c.dump);
    const UniqueBstr xml = UniqueBstr::Copy(c.xml);
    ScopedVariant stream;
    ASSERT_EQ(engine.XmlToWbxml(xml.Get(), stream.Get()), S_FALSE);
    EXPECT_EQ(Shortened(test::ToHex(test::BytesOf(stream.Ref()).substr(wbxml::kHeaderSize))), c.body);
  }
}

TEST_F(DomAdaptor, TextEndsAtFirstNul) {
  const OleString text(OLESTR("<a>x</a>\0<b/>"), 13);
  ASSERT_TRUE(m_document->LoadXml(text));
  EXPECT_EQ(DumpFirstChild(*m_document), "element:a[x](text:#text[x])");
}

TEST_F(DomAdaptor, UnpairedSurrogatesLoadAsReplacementCharacters) {
  ASSERT_TRUE(
      m_document->LoadXml(OLESTR("<a>\xD800"
                                 "b\xDC00</a>")));
  EXPECT_EQ(DumpFirstChild(*m_document), "element:a[\\uFFFDb\\uFFFD](text:#text[\\uFFFDb\\uFFFD])");
}

const OLECHAR* const kRejected[] = {
    // Not well-formed.
    OLESTR(""),
    OLESTR("   "),
    OLESTR("text"),
    OLESTR("<a>"),
    OLESTR("<a></b>"),
    OLESTR("<a/><b/>"),
    OLESTR("<a>]]></a>"),
    OLESTR("<a>&undefined;</a>"),
    OLESTR("<a>&#0;</a>"),
    OLESTR("<a><?xml version=\"1.0\"?></a>"),
    OLESTR("<?xml version=\"2.0\"?><a/>"),
    OLESTR("<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><a/>"),
    // Any DOCTYPE, wherever in the prolog it stands.
    OLESTR("<!DOCTYPE a><a/>"),
    OLESTR("<!DOCTYPE a [<!ENTITY e \"v\">]><a>&e;</a>"),
    OLESTR("<!DOCTYPE a SYSTEM \"kestrune-missing.dtd\"><a/>"),
    OLESTR("<!DOCTYPE a PUBLIC \"-//K//DTD K//EN\" \"http://127.0.0.1:9/k.dtd\"><a/>"),
    OLESTR("<?xml version=\"1.0\"?>\n<!-- c --><?pi x?>\n<!DOCTYPE a><a/>"),
    OLESTR("\xFEFF<!DOCTYPE a><a/>"),
    OLESTR("<!doctype a><a/>"),
    OLESTR("<!DOCTYPE a [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
           "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><a>&c;&c;&c;&c;&c;&c;&c;&c;</a>"),
};

TEST_F(DomAdaptor, RejectedTextsDoNotLoad) {
  for (const OLECHAR* xml : kRejected) {
    EXPECT_FALSE(m_document->LoadXml(xml)) << Escaped(xml);
  }
}

TEST_F(DomAdaptor, ExternalEntityNamingLocalFileIsRejected) {
  const char* const path = "kestrune_dom_entity.txt";
  std::ofstream(path) << "SECRET";
  EXPECT_FALSE(m_document->LoadXml(OLESTR("<!DOCTYPE a [<!ENTITY e SYSTEM \"kestrune_dom_entity.txt\">]><a>&e;</a>")));
  EXPECT_FALSE(m_document->LoadXml(OLESTR("<!DOCTYPE a SYSTEM \"kestrune_dom_entity.txt\"><a/>")));
  std::remove(path);
}

// inner inside levels elements named e, each with attrs.
OleString Wrapped(int levels, const std::string& inner, const std::string& attrs) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "<e" + attrs + ">";
  text += inner;
  for (int i = 0; i < levels; ++i) text += "</e>";
  return OleString(text.begin(), text.end());
}

TEST_F(DomAdaptor, NestingDeeperThan256DoesNotLoad) {
  for (const std::string attrs : {"", " v=\"/>\"", " v='>' w=\"'\""}) {
    for (const std::string& innermost : {"<e" + attrs + "></e>", "<e" + attrs + "/>"}) {
      SCOPED_TRACE(innermost);
      EXPECT_TRUE(m_document->LoadXml(Wrapped(255, innermost, attrs)));
      EXPECT_FALSE(m_document->LoadXml(Wrapped(256, innermost, attrs)));
    }
  }
  // Siblings, comments, CDATA sections and PIs add no depth.
  EXPECT_TRUE(m_document->LoadXml(Wrapped(255, "<!--<e>--><![CDATA[<e>]]><?p <e>?><e/><e></e><e>x</e>", "")));
}

TEST_F(DomAdaptor, FailedLoadLeavesDocumentUsable) {
  Load(OLESTR("<a/>"));
  for (const OLECHAR* bad : {OLESTR("<a>"), OLESTR("<!DOCTYPE a><a/>")}) {
    EXPECT_FALSE(m_document->LoadXml(bad));
    Load(OLESTR("<b>x</b>"));
    EXPECT_EQ(DumpFirstChild(*m_document), "element:b[x](text:#text[x])");
  }
}

TEST_F(DomAdaptor, LoadReplacesContent) {
  Load(OLESTR("<a><b/></a>"));
  Load(OLESTR("<c/>"));
  EXPECT_EQ(DumpFirstChild(*m_document), "element:c[]");
}

TEST_F(DomAdaptor, NewDocumentHasNoChild) { EXPECT_EQ(m_document->FirstChild(), nullptr); }

// The reply shape of the status reader, with a text child and a prefixed
// element inside Task, and a second Task.
const OLECHAR kReply[] = OLESTR(
    "<Vornal><Status><Task id=\"9\"><ID>7</ID>note"
    "<x.y><Results><Progress><Value>40</Value></Progress></Results></x.y>"
    "<p:q xmlns:p=\"urn:p\"><Value>1</Value></p:q></Task>"
    "<Task><ID>8</ID></Task></Status></Vornal>");

// "name[text]" of what path selects from node, or "(none)"; the result code
// must agree.
std::string Selected(DomNode& node, OleStringView path) {
  DomNodePtr found = node.FirstChild();  // a leftover that a miss must clear
  const HRESULT hr = node.SelectSingleNode(path, found);
  if (found == nullptr) {
    EXPECT_EQ(hr, S_FALSE);
    return "(none)";
  }
  EXPECT_EQ(hr, S_OK);
  return Escaped(found->NodeName()) + "[" + Escaped(found->Text()) + "]";
}

TEST_F(DomAdaptor, PathWalksChildElementsByExactName) {
  DomNodePtr root = Load(kReply);
  ASSERT_NE(root, nullptr);
  const struct {
    const OLECHAR* path;
    const char* selected;
  } cases[] = {
      {OLESTR("Status"), "Status[7note4018]"},       {OLESTR("Status/Task"), "Task[7note401]"},
      {OLESTR("Status/Task/ID"), "ID[7]"},           {OLESTR("Status/Task/x.y/Results/Progress/Value"), "Value[40]"},
      {OLESTR("Status/Task/p:q/Value"), "Value[1]"},
  };
  for (const auto& c : cases) EXPECT_EQ(Selected(*root, c.path), c.selected) << Escaped(c.path);
}

// An earlier element of a step's name that lacks the rest of the path does
// not hide a later one that has it.
TEST_F(DomAdaptor, PathSelectsTheFirstMatchInDocumentOrder) {
  const struct {
    const OLECHAR* xml;
    const OLECHAR* path;
    const char* selected;
  } cases[] = {
      {OLESTR("<Vornal><Status/><Status><Task><ID>7</ID><Install><Results><Progress><Value>50</Value>"
              "</Progress></Results></Install></Task></Status></Vornal>"),
       OLESTR("Status/Task/ID"), "ID[7]"},
      {OLESTR("<Vornal><Status/><Status><Task><ID>7</ID><Install><Results><Progress><Value>50</Value>"
              "</Progress></Results></Install></Task></Status></Vornal>"),
       OLESTR("Status/Task/Install/Results/Progress/Value"), "Value[50]"},
      {OLESTR("<Vornal><Status><Task><ID>7</ID><Install/><Install><Results><Progress><Value>50</Value>"
              "</Progress></Results></Install></Task></Status></Vornal>"),
       OLESTR("Status/Task/Install/Results/Progress/Value"), "Value[50]"},
      {OLESTR("<Vornal><Status><Task><Install><Results><Progress/><Progress><Value>9</Value>"
              "</Progress></Results></Install></Task></Status></Vornal>"),
       OLESTR("Status/Task/Install/Results/Progress/Value"), "Value[9]"},
      {OLESTR("<Vornal><Execute><SupplyData><SID>7</SID><SID>8<Data/></SID></SupplyData></Execute></Vornal>"),
       OLESTR("Execute/SupplyData/SID/Data"), "Data[]"},
      {OLESTR("<Vornal><Execute><SupplyData><SID>7</SID><SID>8<Data/></SID></SupplyData></Execute></Vornal>"),
       OLESTR("Execute/SupplyData/SID"), "SID[7]"},
      // Of several complete matches, the first in document order.
      {OLESTR("<a><b><c>1</c></b><b><c>2</c></b></a>"), OLESTR("b/c"), "c[1]"},
      {OLESTR("<a><b/><b><c>2</c><c>3</c></b><b><c>4</c></b></a>"), OLESTR("b/c"), "c[2]"},
      {OLESTR("<a><b><c/><c><x/></c></b><b><c><d>1</d></c></b><b><c><d>2</d></c></b></a>"), OLESTR("b/c/d"), "d[1]"},
      // What is selected knows the xml:space around it.
      {OLESTR("<a xml:space=\"preserve\"><b> <c/> </b></a>"), OLESTR("b"), "b[  ]"},
      {OLESTR("<a><b xml:space=\"preserve\"><c> x </c></b></a>"), OLESTR("b/c"), "c[ x ]"},
      {OLESTR("<a xml:space=\"preserve\"><b xml:space=\"default\"><c> x </c></b></a>"), OLESTR("b/c"), "c[x]"},
      // Nothing to go back to.
      {OLESTR("<a><b><c/></b><b><c/></b></a>"), OLESTR("b/c/d"), "(none)"},
      {OLESTR("<a><b>c</b><b><!--c--></b></a>"), OLESTR("b/c"), "(none)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Escaped(c.xml));
    DomNodePtr root = Load(c.xml);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Selected(*root, c.path), c.selected) << Escaped(c.path);
  }
}

// Status/Task's first child but ID names the path to the progress, as the
// reply reader builds it.
TEST_F(DomAdaptor, PathFromAChildsNameFindsALaterElementOfThatName) {
  DomNodePtr root =
      Load(OLESTR("<Vornal><Status/><Status><Task><ID>7</ID><Install/><Install><Results><Progress>"
                  "<Value>50</Value></Progress></Results></Install></Task></Status></Vornal>"));
  DomNodePtr task;
  ASSERT_EQ(root->SelectSingleNode(OLESTR("Status/Task"), task), S_OK);
  DomNodeListPtr children = task->ChildNodes();
  children->NextNode();
  DomNodePtr chosen = children->NextNode();
  ASSERT_EQ(Dump(*chosen), "element:Install[]");
  const OleString path = OLESTR("Status/Task/") + chosen->NodeName() + OLESTR("/Results/Progress/Value");
  EXPECT_EQ(Selected(*root, path), "Value[50]");
}

TEST_F(DomAdaptor, PathLanguageSelectsNothing) {
  DomNodePtr root = Load(kReply);
  ASSERT_NE(root, nullptr);
  const OLECHAR* const paths[] = {
      OLESTR(""),
      OLESTR("/"),
      OLESTR("/Status"),
      OLESTR("Status/"),
      OLESTR("Status//Task"),
      OLESTR("//ID"),
      OLESTR("Status//ID"),
      OLESTR("*"),
      OLESTR("Status/*/ID"),
      OLESTR("."),
      OLESTR("Status/./Task"),
      OLESTR(".."),
      OLESTR("Status/.."),
      OLESTR("Status/Task[1]"),
      OLESTR("Status/Task[2]/ID"),
      OLESTR("Status|Vornal"),
      OLESTR("Status/Task/ID|Status"),
      OLESTR("@id"),
      OLESTR("Status/Task/@id"),
      OLESTR("Status/Task/id"),
      OLESTR("Status/Task/#text"),
      OLESTR("Status/Task/text()"),
      OLESTR("Status/Task/ID/text()"),
      OLESTR("node()"),
      OLESTR("Vornal"),
      OLESTR("status"),
      OLESTR("Status "),
      OLESTR("Status/Task/q"),
      OLESTR("Status/Task/ID/7"),
      OLESTR("Status/Task/ID/"),
      OLESTR("Status\xD800"),
  };
  for (const OLECHAR* path : paths) EXPECT_EQ(Selected(*root, path), "(none)") << Escaped(path);
}

TEST_F(DomAdaptor, NamesFromTheDocumentSelectOnlyTheirElement) {
  DomNodePtr root = Load(kReply);
  DomNodePtr task;
  ASSERT_EQ(root->SelectSingleNode(OLESTR("Status/Task"), task), S_OK);
  std::string selected;
  DomNodeListPtr children = task->ChildNodes();
  for (DomNodePtr child = children->NextNode(); child != nullptr; child = children->NextNode()) {
    const OleString path = OLESTR("Status/Task/") + child->NodeName() + OLESTR("/Results/Progress/Value");
    selected += Escaped(child->NodeName()) + "=" + Selected(*root, path) + " ";
  }
  EXPECT_EQ(selected, "ID=(none) #text=(none) x.y=Value[40] p:q=(none) ");
}

TEST_F(DomAdaptor, PathStartsAtTheGivenNode) {
  DomNodePtr root = Load(kReply);
  DomNodePtr task;
  ASSERT_EQ(root->SelectSingleNode(OLESTR("Status/Task"), task), S_OK);
  EXPECT_EQ(Selected(*task, OLESTR("ID")), "ID[7]");
  EXPECT_EQ(Selected(*task, OLESTR("Status")), "(none)");
  DomNodePtr text;
  ASSERT_EQ(task->SelectSingleNode(OLESTR("ID"), text), S_OK);
  text = text->FirstChild();
  EXPECT_EQ(Selected(*text, OLESTR("x")), "(none)");
}

TEST_F(DomAdaptor, AppendedElementsBecomeLastChildren) {
  DomNodePtr root = Load(OLESTR("<Vornal><SID>7</SID><Other/></Vornal>"));
  DomNodePtr sid;
  ASSERT_EQ(root->SelectSingleNode(OLESTR("SID"), sid), S_OK);
  DomNodePtr data = m_document->CreateElement(OLESTR("Data"));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Dump(*data), "element:Data[]");
  EXPECT_EQ(sid->AppendChild(*data), S_OK);
  // An element may take children before it is appended itself.
  DomNodePtr more = m_document->CreateElement(OLESTR("MoreData"));
  DomNodePtr inner = m_document->CreateElement(OLESTR("p:Inner"));
  EXPECT_EQ(more->AppendChild(*inner), S_OK);
  EXPECT_EQ(sid->AppendChild(*more), S_OK);
  EXPECT_EQ(Dump(*root),
            "element:Vornal[7](element:SID[7](text:#text[7] element:Data[] element:MoreData[](element:p:Inner[]))"
            " element:Other[])");
  EXPECT_EQ(Selected(*root, OLESTR("SID/Data")), "Data[]");
  EXPECT_EQ(Selected(*root, OLESTR("SID/MoreData/p:Inner")), "p:Inner[]");
}

// What a handle learnt of its children before a move is not used after it.
TEST_F(DomAdaptor, ChildrenAreReadAgainAfterAMove) {
  DomNodePtr root = Load(OLESTR("<a>\n <b/>\n <c/>\n</a>"));
  DomNodePtr b;
  DomNodePtr c;
  ASSERT_EQ(root->SelectSingleNode(OLESTR("b"), b), S_OK);
  ASSERT_EQ(root->SelectSingleNode(OLESTR("c"), c), S_OK);
  ASSERT_TRUE(root->HasChildNodes());
  ASSERT_EQ(c->AppendChild(*b), S_OK);
  ChildRecorder recorder;
  root->ForEachChild(recorder);
  EXPECT_EQ(recorder.seen, "element:c[]");
  ASSERT_TRUE(root->HasChildNodes());
  ASSERT_EQ(root->AppendChild(*b), S_OK);
  EXPECT_EQ(Dump(*root->FirstChild()), "element:c[]");
  EXPECT_EQ(Dump(*root), "element:a[](element:c[] element:b[])");
}

TEST_F(DomAdaptor, OnlyElementsTakeChildren) {
  DomNodePtr root = Load(OLESTR("<a>t<!--c--></a>"));
  DomNodePtr element = m_document->CreateElement(OLESTR("Data"));
  DomNodePtr text = root->FirstChild();
  EXPECT_EQ(text->AppendChild(*element), E_FAIL);
  DomNodeListPtr children = root->ChildNodes();
  children->NextNode();
  DomNodePtr comment = children->NextNode();
  EXPECT_EQ(comment->AppendChild(*element), E_FAIL);
  EXPECT_EQ(Dump(*root), "element:a[t](text:#text[t] comment:#comment[c])");
}

TEST_F(DomAdaptor, NameKeysAreSharedOnlyByEqualNames) {
  DomNodePtr root =
      Load(OLESTR("<Vornal xmlns:p=\"urn:p\" xmlns:q=\"urn:p\"><File/><p:File/><q:File/>"
                  "<File xmlns=\"urn:d\"/><file/><p:File/><Name/><File/><q:File/><Name/></Vornal>"));
  ASSERT_EQ(root->AppendChild(*m_document->CreateElement(OLESTR("File"))), S_OK);
  ASSERT_EQ(root->AppendChild(*m_document->CreateElement(OLESTR("p:File"))), S_OK);
  std::map<const void*, OleString> nameByKey;
  DomNodeListPtr children = root->ChildNodes();
  for (DomNodePtr child = children->NextNode(); child != nullptr; child = children->NextNode()) {
    const OleString name = child->NodeName();
    if (const void* key = child->NameKey()) {
      EXPECT_EQ(nameByKey.emplace(key, name).first->second, name);
    }
  }
}

TEST_F(DomAdaptor, CreateElementWithoutNameRaisesDomError) {
  EXPECT_THROW(m_document->CreateElement(OLESTR("")), _com_error);
}

TEST_F(DomAdaptor, HandlesMayBeReleasedAfterTheDocument) {
  DomNodePtr root = Load(OLESTR("<a><b/></a>"));
  DomNodePtr child = root->FirstChild();
  DomNodePtr created = m_document->CreateElement(OLESTR("Data"));
  m_document.reset();
  root.reset();
  child.reset();
  created.reset();
}

TEST_F(DomAdaptor, CreatedElementOutlivesAReload) {
  DomNodePtr created = m_document->CreateElement(OLESTR("Data"));
  DomNodePtr root = Load(OLESTR("<a/>"));
  EXPECT_EQ(root->AppendChild(*created), S_OK);
  EXPECT_EQ(DumpFirstChild(*m_document), "element:a[](element:Data[])");
}

}  // namespace
}  // namespace kestrune
