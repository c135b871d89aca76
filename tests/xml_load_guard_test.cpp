// The check before every load, alone and through each target's backend
// (where it streams, also made as the text is converted for the parser):
// elements with more attributes than the parsers handle in linear time, and
// namespace prefixes the parser would not resolve.
#include "dom_backends/xml_load_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "dom_backends/platform_dom_document.h"
#include "engine/dom.h"
#include "engine/dom_content.h"

namespace kestrune {
namespace {

// A start tag's attributes: plain ones named aN, then namespace
// declarations xmlns:pN, each with value.
std::string Attributes(int plain, int declarations, const std::string& value = "v") {
  std::string out;
  for (int i = 0; i < plain; ++i) out += " a" + std::to_string(i) + "=\"" + value + "\"";
  for (int i = 0; i < declarations; ++i) out += " xmlns:p" + std::to_string(i) + "='urn:" + value + "'";
  return out;
}

OleString Ole(const std::string& ascii) { return OleString(ascii.begin(), ascii.end()); }

// A sink that takes everything, or throws at the first element.
class Sink final : public DomContentSink {
 public:
  explicit Sink(bool throws = false) : m_throws(throws) {}
  bool StartElement(std::string_view, const void*) override {
    if (m_throws) throw std::runtime_error("sink");
    return true;
  }
  void EndElement() override {}
  void StartText() override {}
  void AppendText(std::string_view) override {}
  void EndText(bool) override {}
  void OtherNode() override {}

 private:
  bool m_throws;
};

// A comment long enough that the parser reads what follows it in later
// pieces, each converted and checked as it asks for it.
OleString LongComment() { return OLESTR("<!--") + OleString(20'000, OLECHAR('x')) + OLESTR("--> "); }

// What every way of loading the text gives: the guard alone, LoadXml, and,
// where the backend streams, Stream, with the text whole and after a long
// comment.
void ExpectLoads(DomDocument& document, const OleString& text, bool loads) {
  EXPECT_EQ(dom_backend::GuardedXmlText(text).has_value(), loads);
  EXPECT_EQ(document.LoadXml(text), loads);
  if (DomContentStream* const stream = document.ContentStream()) {
    Sink sink;
    EXPECT_EQ(stream->Stream(text, sink), loads) << "streamed";
    EXPECT_EQ(stream->Stream(LongComment() + text, sink), loads) << "streamed after a long comment";
  }
}

struct AttributeCase {
  const char* what;
  std::string xml;
  bool loads;
};

const AttributeCase kAttributeCases[] = {
    {"256 attributes", "<e" + Attributes(256, 0) + "/>", true},
    {"257 attributes", "<e" + Attributes(257, 0) + "/>", false},
    {"257 attributes, start and end tag", "<e" + Attributes(257, 0) + "></e>", false},
    {"namespace declarations count", "<e" + Attributes(200, 56) + "/>", true},
    {"one declaration too many", "<e" + Attributes(200, 57) + "/>", false},
    {"a default namespace counts too", "<e xmlns=\"urn:d\"" + Attributes(0, 256) + "/>", false},
    {"= and > inside values do not count", "<e" + Attributes(256, 0, "a=b>c") + "/>", true},
    {"= in text does not count", "<e" + Attributes(256, 0) + ">x=1</e>", true},
    {"each element has its own count", "<e" + Attributes(256, 0) + "><f" + Attributes(256, 0) + "/></e>", true},
    {"on a nested element", "<e><f><g" + Attributes(257, 0) + "/></f></e>", false},
};

TEST(XmlLoadGuard, RefusesElementsWithMoreThan256Attributes) {
  DomDocumentPtr document = CreatePlatformDomDocument();
  ASSERT_NE(document, nullptr);
  for (const AttributeCase& c : kAttributeCases) {
    SCOPED_TRACE(c.what);
    ExpectLoads(*document, Ole(c.xml), c.loads);
  }
}

struct PrefixCase {
  const char* what;
  const char* xml;
  bool loads;
};

const PrefixCase kPrefixCases[] = {
    {"no prefixes", "<Vornal><S a='1'/></Vornal>", true},
    {"an undeclared element prefix", "<Vornal><y:S/></Vornal>", false},
    {"an undeclared attribute prefix", "<Vornal><A y:b=\"1\"/></Vornal>", false},
    {"an undeclared prefix on the root", "<y:Vornal/>", false},
    {"declared on the element", "<Vornal><y:S xmlns:y='urn:y'/></Vornal>", true},
    {"declared on the element after its use", "<Vornal><A y:b='1' xmlns:y='urn:y'/></Vornal>", true},
    {"declared on an ancestor", "<Vornal xmlns:y='urn:y'><S><y:S y:b='1'/></S></Vornal>", true},
    {"out of scope after its element ends", "<Vornal><y:S xmlns:y='urn:y'></y:S><y:S/></Vornal>", false},
    {"out of scope after an empty element", "<Vornal><S xmlns:y='urn:y'/><S y:b='1'/></Vornal>", false},
    {"on a sibling only", "<Vornal><S xmlns:y='urn:y'><y:T/></S><S><y:T/></S></Vornal>", false},
    {"redeclared inside, the outer one stays", "<Vornal xmlns:y='urn:y'><S xmlns:y='urn:z'/><y:S/></Vornal>", true},
    {"declared on the root itself", "<y:Vornal xmlns:y='urn:y'><y:S/></y:Vornal>", true},
    {"declared on two nested elements, out of scope after the outer one",
     "<Vornal><S xmlns:y='urn:y'><T xmlns:y='urn:z'/><y:T/></S><y:T/></Vornal>", false},
    {"declared again after going out of scope", "<Vornal><S xmlns:y='urn:y'/><y:S xmlns:y='urn:y'/></Vornal>", true},
    {"declared by another prefix", "<Vornal xmlns:z='urn:y'><y:S/></Vornal>", false},
    {"a prefix that extends a declared one", "<Vornal xmlns:y='urn:y'><yy:S/></Vornal>", false},
    {"a default namespace declares no prefix", "<Vornal xmlns='urn:y'><y:S/></Vornal>", false},
    {"an empty default namespace", "<Vornal xmlns=''><S/></Vornal>", true},
    {"a declared prefix in the end tag", "<Vornal xmlns:y='urn:y'><y:S></y:S></Vornal>", true},
    {"xml is always declared", "<Vornal><xml:S xml:space='preserve'/></Vornal>", true},
    {"xmlns:xml to its own namespace", "<Vornal xmlns:xml='http://www.w3.org/XML/1998/namespace'/>", true},
    {"xmlns:xml written with references", "<Vornal xmlns:xml='&#104;ttp://www.w3.org/XML/1998/namespace'/>", true},
    {"xmlns:xml to another namespace", "<Vornal xmlns:xml='urn:x'/>", false},
    {"xmlns:xml undeclared", "<Vornal xmlns:xml=''/>", false},
    {"the xml namespace bound to another prefix", "<Vornal xmlns:y='http://www.w3.org/XML/1998/namespace'/>", false},
    {"the xml namespace as the default", "<Vornal xmlns='http://www.w3.org/XML/1998/namespace'/>", false},
    {"xmlns:xmlns", "<Vornal xmlns:xmlns='urn:x'/>", false},
    {"the xmlns namespace bound to a prefix", "<Vornal xmlns:y='http://www.w3.org/2000/xmlns/'/>", false},
    {"the xmlns namespace as the default", "<Vornal xmlns='http://www.w3.org/2000/xmlns/'/>", false},
    {"the prefix xmlns on an element", "<Vornal><xmlns:S/></Vornal>", false},
    {"an undeclaring xmlns:p", "<Vornal><S xmlns:y=''/></Vornal>", false},
    {"an undeclaring xmlns:p inside a declaration", "<Vornal xmlns:y='urn:y'><S xmlns:y=''><T/></S></Vornal>", false},
    {"a declaration written with a reference", "<Vornal xmlns:y='&#117;rn:y'><y:S/></Vornal>", true},
    {"an element name with two colons", "<Vornal xmlns:a='urn:a'><a:b:c/></Vornal>", false},
    {"an attribute name with two colons", "<Vornal xmlns:a='urn:a'><S a:b:c='1'/></Vornal>", false},
    {"an element name starting with a colon", "<Vornal><:S/></Vornal>", false},
    {"an element name ending with a colon", "<Vornal><S:/></Vornal>", false},
    {"an attribute name starting with a colon", "<Vornal><S :a='1'/></Vornal>", false},
    {"an attribute name ending with a colon", "<Vornal><S a:='1'/></Vornal>", false},
    {"xmlns: alone", "<Vornal><S xmlns:='urn:a'/></Vornal>", false},
    {"a declaration with two colons", "<Vornal><S xmlns:a:b='urn:a'/></Vornal>", false},
    {"a local part starting with a digit", "<Vornal xmlns:y='urn:y'><y:1S/></Vornal>", false},
    {"a local part starting with a hyphen", "<Vornal xmlns:y='urn:y'><S y:-b='1'/></Vornal>", false},
    {"a local part starting with a full stop", "<Vornal xmlns:y='urn:y'><y:.S/></Vornal>", false},
    {"a local part with digits inside", "<Vornal xmlns:y='urn:y'><y:S1-2.3/></Vornal>", true},
    {"prefixes outside start tags are not names",
     "<Vornal a='y:b'><!--<y:S/>--><![CDATA[<y:S/>]]><?pi <y:S/>?>y:S</Vornal>", true},
    {"a > inside a value before a prefix", "<Vornal xmlns:y='urn:y'><S a='>' y:b='1'/></Vornal>", true},
    {"a > inside a value before an undeclared prefix", "<Vornal><S a='>' y:b='1'/></Vornal>", false},
    {"white space around =", "<Vornal xmlns:y = 'urn:y'\n><y:S\ty:b\r\n=\"1\"/></Vornal>", true},
};

TEST(XmlLoadGuard, RefusesPrefixesTheParserDoesNotResolve) {
  DomDocumentPtr document = CreatePlatformDomDocument();
  ASSERT_NE(document, nullptr);
  for (const PrefixCase& c : kPrefixCases) {
    SCOPED_TRACE(c.what);
    ExpectLoads(*document, Ole(c.xml), c.loads);
  }
}

TEST(XmlLoadGuard, MarkupThatIsNotAStartTagHoldsNoAttributes) {
  const std::string many = Attributes(300, 0);
  for (const std::string& xml : {"<e><!--" + many + "--></e>", "<e><![CDATA[" + many + "]]></e>",
                                 "<?p" + many + "?><e/>", "<e>" + many + "</e>"}) {
    SCOPED_TRACE(xml.substr(0, 20));
    EXPECT_TRUE(dom_backend::GuardedXmlText(Ole(xml)).has_value());
  }
}

// Checked as the parser reads, a refused text still fails whatever the
// parser would make of it: it would fail sooner for another reason, finish
// its document before the refused markup, or take content that the sink
// throws at.
TEST(XmlLoadGuard, ARefusalWinsOverWhatTheParserMeetsBeforeIt) {
  DomDocumentPtr document = CreatePlatformDomDocument();
  DomContentStream* const stream = document->ContentStream();
  if (stream == nullptr) GTEST_SKIP() << "the backend does not stream";
  const OleString late = LongComment() + LongComment();
  const struct {
    const OLECHAR* before;
    const OLECHAR* refused;
  } cases[] = {
      {OLESTR("<a><b></a>"), OLESTR("<!DOCTYPE a>")},
      {OLESTR("<a/>"), OLESTR("<!DOCTYPE a>")},
      {OLESTR("<a>"), OLESTR("<p:b/></a>")},
  };
  for (const auto& c : cases) {
    for (const OleString& text : {c.before + OleString(c.refused), c.before + late + c.refused}) {
      SCOPED_TRACE(testing::Message() << text.size() << " units");
      Sink sink;
      EXPECT_FALSE(stream->Stream(text, sink));
      Sink throwing(true);
      EXPECT_FALSE(stream->Stream(text, throwing));
    }
  }
  Sink throwing(true);
  EXPECT_THROW(stream->Stream(OLESTR("<a>") + late + OLESTR("<b/></a>"), throwing), std::runtime_error);
}

// The count a backend checks a loaded document against: start tags only.
TEST(XmlLoadGuard, CountsTheElementsOfTheText) {
  const struct {
    const char* xml;
    std::size_t elements;
  } cases[] = {
      {"<a/>", 1},
      {"<?xml version=\"1.0\"?><!--<x>--><a><b/><c>t</c></a><?p <y>?>", 3},
      {"<a><![CDATA[<x><y/>]]><b v='<>'/></a>", 2},
      {"<a>1 &lt; 2 &gt; 0</a>", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    std::size_t elements = 0;
    ASSERT_TRUE(dom_backend::GuardedXmlText(Ole(c.xml), &elements).has_value());
    EXPECT_EQ(elements, c.elements);
  }
}

// The scan for the NUL goes in blocks of units: a NUL on either side of a
// block's edge, or none, gives the text before it.
TEST(XmlLoadGuard, TakesTheTextUpToItsFirstNul) {
  const OleString text = Ole("<a>" + std::string(120, 'x') + "</a>");
  for (std::size_t nul : {std::size_t{0}, std::size_t{1}, std::size_t{31}, std::size_t{32}, std::size_t{33},
                          std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{126}, text.size()}) {
    SCOPED_TRACE(nul);
    OleString withNul = text;
    if (nul < text.size()) withNul[nul] = 0;
    if (nul + 1 < text.size()) withNul[nul + 1] = 0;
    const auto guarded = dom_backend::GuardedXmlText(withNul);
    ASSERT_TRUE(guarded.has_value());
    EXPECT_EQ(*guarded, OleStringView(text).substr(0, nul));
  }
}

}  // namespace
}  // namespace kestrune
