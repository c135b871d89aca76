// The check before every load, alone and through each target's backend:
// elements with more attributes than the parsers handle in linear time.
#include "platform/xml_load_guard.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/dom.h"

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
    const OleString text = Ole(c.xml);
    EXPECT_EQ(platform::GuardedXmlText(text).has_value(), c.loads);
    EXPECT_EQ(document->LoadXml(text), c.loads);
  }
}

TEST(XmlLoadGuard, MarkupThatIsNotAStartTagHoldsNoAttributes) {
  const std::string many = Attributes(300, 0);
  for (const std::string& xml : {"<e><!--" + many + "--></e>", "<e><![CDATA[" + many + "]]></e>",
                                 "<?p" + many + "?><e/>", "<e>" + many + "</e>"}) {
    SCOPED_TRACE(xml.substr(0, 20));
    EXPECT_TRUE(platform::GuardedXmlText(Ole(xml)).has_value());
  }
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
    ASSERT_TRUE(platform::GuardedXmlText(Ole(c.xml), &elements).has_value());
    EXPECT_EQ(elements, c.elements);
  }
}

}  // namespace
}  // namespace kestrune
