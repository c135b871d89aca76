// Loads on the libxml2 backend: texts past libxml2's default size limits,
// memory that runs out mid-parse, and the parser's messages.
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dom_backends/platform_dom_document.h"
#include "engine/dom.h"
#include "platform/errors.h"
#include "tests/libxml2_failing_allocator.h"

namespace kestrune {
namespace {

using test::FailingAllocator;

OleString Ole(const std::string& ascii) { return OleString(ascii.begin(), ascii.end()); }

TEST(Libxml2Load, TextsPastTheParsersDefaultLimitsLoad) {
  const std::string text(10'000'001, 'x');
  const std::string name(50'001, 'n');
  struct {
    const char* what;
    std::string xml;
    std::size_t textSize;
  } const cases[] = {
      {"a text node over 10,000,000 bytes", "<a>" + text + "</a>", text.size()},
      {"a name over 50,000 characters", "<a><" + name + ">y</" + name + "></a>", 1},
      {"an attribute value over 10,000,000 bytes", "<a v=\"" + text + "\">y</a>", 1},
  };
  DomDocumentPtr document = CreatePlatformDomDocument();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(document->LoadXml(Ole(c.xml)));
    EXPECT_EQ(document->FirstChild()->Text().size(), c.textSize);
  }
}

// The parser reads the UTF-8 form a few thousand bytes at a time: characters
// of each length (a pair among them, and an unpaired surrogate, which reads
// as U+FFFD) in a changing order, so that each length meets the edge of a
// read at each of its bytes; what follows the root is read too.
TEST(Libxml2Load, TextReadPieceByPieceComesThroughWhole) {
  const OleStringView pieces[] = {OLESTR("a"), OLESTR("\u00E9"), OLESTR("\u20AC"), OLESTR("\xD83D\xDE00"),
                                  OLESTR("\xD800")};
  OleString text;
  OleString expected;
  std::uint32_t state = 1;
  while (text.size() < 40'000) {
    state = state * 1103515245u + 12345u;
    const OleStringView piece = pieces[(state >> 16) % 5];
    text += piece;
    expected += piece == pieces[4] ? OleStringView(OLESTR("\xFFFD")) : piece;
  }
  DomDocumentPtr document = CreatePlatformDomDocument();
  ASSERT_TRUE(document->LoadXml(OLESTR("<a>") + text + OLESTR("</a><!--") + text + OLESTR("-->")));
  EXPECT_EQ(document->FirstChild()->Text(), expected);
  EXPECT_FALSE(document->LoadXml(OLESTR("<a>") + text + OLESTR("</a><!--") + text + OLESTR("->")));
}

// Only xml:* attributes are built; xml:space among others still keeps
// whitespace, and the others are still checked.
TEST(Libxml2Load, XmlSpaceAmongOtherAttributesStillApplies) {
  std::string attributes;
  for (int i = 0; i < 255; ++i) attributes += " a" + std::to_string(i) + "='v'";
  DomDocumentPtr document = CreatePlatformDomDocument();
  for (const std::string& start :
       {std::string("<a b='1' xml:space='preserve' c='2'>"), "<a" + attributes + " xml:space='preserve'>"}) {
    SCOPED_TRACE(start.substr(0, 40));
    ASSERT_TRUE(document->LoadXml(Ole(start + " <b/> </a>")));
    EXPECT_EQ(document->FirstChild()->FirstChild()->Text(), OLESTR(" "));
  }
  for (const char* bad : {"<a b='1' b='2'/>", "<a b='<'/>", "<a p:b='1'/>"})
    EXPECT_FALSE(document->LoadXml(Ole(bad))) << bad;
}

// Whichever allocation fails, a load either fails or gives the whole tree:
// never the part parsed before the failure, nor a node short.
// The first child's text and name: the whole text of the element tree, or the
// content of a declaration.
OleString Summary(DomDocument& document) {
  DomNodePtr first = document.FirstChild();
  return first->Text() + first->NodeName();
}

TEST(Libxml2Load, RunningOutOfMemoryNeverLoadsPartOfTheText) {
  std::string tree = "<r xmlns:p=\"urn:p\">";
  for (int i = 0; i < 40; ++i) tree += "<p:i n=\"" + std::to_string(i) + "\">t&amp;" + std::to_string(i) + "</p:i> ";
  tree += "<!--c--><![CDATA[d]]></r>";
  DomDocumentPtr document = CreatePlatformDomDocument();
  testing::internal::CaptureStderr();
  for (const std::string& xml : {tree, std::string("<?xml version=\"1.0\"?><r/>")}) {
    SCOPED_TRACE(xml.substr(0, 20));
    const OleString text = Ole(xml);
    ASSERT_TRUE(document->LoadXml(text));
    const OleString whole = Summary(*document);
    FailingAllocator allocator;
    int outOfMemory = 0;
    for (long failing = 0;; ++failing) {
      allocator.Fail(failing);
      bool loaded = false;
      try {
        loaded = document->LoadXml(text);
      } catch (const HResultException& error) {
        EXPECT_EQ(error.Error(), E_OUTOFMEMORY);
        ++outOfMemory;
      }
      if (!FailingAllocator::Failed()) {
        EXPECT_TRUE(loaded);
        break;
      }
      allocator.Fail(-1);
      if (loaded) {
        EXPECT_EQ(Summary(*document), whole) << "allocation " << failing << " failed";
      }
    }
    EXPECT_GT(outOfMemory, 0);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Texts that load and texts that fail part way, with namespaces, xml:space
// and references open when they stop.
const OLECHAR* const kMixedTexts[] = {
    OLESTR("<a> <b/> </a>"),
    OLESTR("<a xml:space='preserve'> <b/> </a>"),
    OLESTR("<a xml:space='preserve'><b> "),
    OLESTR("<a xmlns='urn:a'><b>"),
    OLESTR("<a xmlns:p='urn:p'><p:b>t</p:b>"),
    OLESTR("<p:a xmlns:p='urn:p'>t<p:b/></p:a>"),
    OLESTR("<a>&amp;x&#65;</a>"),
    OLESTR("<a>&amp"),
    OLESTR("<?xml version='1.0' encoding='UTF-16'?><a>d</a>"),
    OLESTR("\xFEFF<a>mark</a>"),
    OLESTR("<a><![CDATA[c]]>\xD800</a>"),
    OLESTR("<a b='1' b='2'/>"),
    OLESTR("<a xml:id='x'><b xml:id='x'/></a>"),
    OLESTR("<a/><b/>"),
    OLESTR(""),
    OLESTR("<a>text"),
};

std::string Outcome(DomDocument& document, OleStringView text) {
  if (!document.LoadXml(text)) return "not loaded";
  const OleString summary = Summary(document);
  return "loaded " + std::string(summary.begin(), summary.end());
}

// A small text is converted whole and parsed from memory by a context kept
// from the parse before; a long one is read piece by piece by a new context.
TEST(Libxml2Load, KeptContextAndWholeTextLoadAsANewContextReadingPieces) {
  const OleString padding = OLESTR("<!--") + OleString(20'000, OLECHAR('x')) + OLESTR("-->");
  std::vector<std::string> fresh;
  for (const OLECHAR* text : kMixedTexts) {
    SCOPED_TRACE(testing::Message() << "text " << fresh.size());
    fresh.push_back(Outcome(*CreatePlatformDomDocument(), text));
    const std::string padded = Outcome(*CreatePlatformDomDocument(), OleString(text) + padding);
    EXPECT_EQ(padded.substr(0, 6), fresh.back().substr(0, 6));
  }
  DomDocumentPtr document = CreatePlatformDomDocument();
  for (std::size_t before = 0; before < std::size(kMixedTexts); ++before) {
    for (std::size_t after = 0; after < std::size(kMixedTexts); ++after) {
      Outcome(*document, kMixedTexts[before]);
      EXPECT_EQ(Outcome(*document, kMixedTexts[after]), fresh[after]) << "text " << after << " after " << before;
    }
  }
}

void CountError(void* count, xmlErrorPtr) { ++*static_cast<int*>(count); }

TEST(Libxml2Load, ParserMessagesReachNeitherStderrNorTheThreadsOwnHandler) {
  int hostErrors = 0;
  xmlSetStructuredErrorFunc(&hostErrors, &CountError);
  DomDocumentPtr document = CreatePlatformDomDocument();
  testing::internal::CaptureStderr();
  for (const OLECHAR* bad : {OLESTR("<a>"), OLESTR("<a><b></a>"), OLESTR("<p:a/>"), OLESTR("<a>&x;</a>")}) {
    EXPECT_FALSE(document->LoadXml(bad));
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(hostErrors, 0);
  EXPECT_EQ(xmlStructuredError, &CountError);
  EXPECT_EQ(xmlStructuredErrorContext, &hostErrors);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
}

}  // namespace
}  // namespace kestrune
