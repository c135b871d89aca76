// Tree moves on the libxml2 backend. MSXML under Wine accepts some of these
// and then corrupts its tree, so they run on Linux only.
#include <gtest/gtest.h>

#include "dom_backends/platform_dom_document.h"
#include "engine/dom.h"
#include "tests/test_support.h"

namespace kestrune {
namespace {

using test::Ascii;

class Libxml2Dom : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_document->LoadXml(OLESTR("<a><b><c/></b>x</a>")));
    m_a = m_document->FirstChild();
    m_b = m_a->FirstChild();
    m_c = m_b->FirstChild();
  }

  // The names and texts of a's children, in order.
  std::string ChildrenOfA() {
    std::string out;
    DomNodeListPtr children = m_a->ChildNodes();
    for (DomNodePtr child = children->NextNode(); child != nullptr; child = children->NextNode()) {
      out += Ascii(child->NodeName()) + "[" + Ascii(child->Text()) + "] ";
    }
    return out;
  }

  DomDocumentPtr m_document = CreatePlatformDomDocument();
  DomNodePtr m_a, m_b, m_c;
};

// A tree of every kind of node a load builds, with an element appended and
// more nodes than one merge takes, is freed whole (the sanitizers see any
// block lost or freed twice), and the document loads again.
TEST_F(Libxml2Dom, UnloadFreesTheTreeAndTheDocumentLoadsAgain) {
  OleString xml = OLESTR("<?xml version='1.0'?><!--c--><r xmlns:p='urn:p' xml:space='preserve' xml:id='i'>");
  for (int i = 0; i < 1000; ++i) xml += OLESTR("<p:e a='1' xml:lang='en'> t<![CDATA[d]]><?pi x?><!--c--><f/></p:e>");
  xml += OLESTR("</r><?after?>");
  ASSERT_TRUE(m_document->LoadXml(xml));
  DomNodePtr root = m_document->DocumentElement();
  DomNodePtr added = m_document->CreateElement(OLESTR("Added"));
  ASSERT_EQ(root->AppendChild(*added), S_OK);
  m_document->Unload();
  EXPECT_EQ(m_document->FirstChild(), nullptr);
  ASSERT_TRUE(m_document->LoadXml(OLESTR("<z/>")));
  EXPECT_EQ(Ascii(m_document->FirstChild()->NodeName()), "z");
}

TEST_F(Libxml2Dom, NodeCannotGoBelowItself) {
  EXPECT_EQ(m_c->AppendChild(*m_c), E_FAIL);
  EXPECT_EQ(m_c->AppendChild(*m_b), E_FAIL);
  EXPECT_EQ(m_c->AppendChild(*m_a), E_FAIL);
  DomNodePtr outer = m_document->CreateElement(OLESTR("Outer"));
  DomNodePtr inner = m_document->CreateElement(OLESTR("Inner"));
  ASSERT_EQ(outer->AppendChild(*inner), S_OK);
  EXPECT_EQ(inner->AppendChild(*outer), E_FAIL);
  EXPECT_EQ(ChildrenOfA(), "b[] #text[x] ");
}

TEST_F(Libxml2Dom, NodeOfAnotherDocumentIsRefused) {
  DomDocumentPtr other = CreatePlatformDomDocument();
  ASSERT_TRUE(other->LoadXml(OLESTR("<z/>")));
  DomNodePtr z = other->FirstChild();
  EXPECT_EQ(m_a->AppendChild(*z), E_FAIL);
  // Into a created element, which belongs to no document yet, neither way.
  DomNodePtr created = m_document->CreateElement(OLESTR("New"));
  EXPECT_EQ(created->AppendChild(*m_c), E_FAIL);
  EXPECT_EQ(z->AppendChild(*created), S_OK);
}

TEST_F(Libxml2Dom, MovedTextStaysItsOwnNode) {
  ASSERT_TRUE(m_document->LoadXml(OLESTR("<a><b>y</b>x</a>")));
  m_a = m_document->FirstChild();
  DomNodePtr y = m_a->FirstChild()->FirstChild();
  ASSERT_EQ(m_a->AppendChild(*y), S_OK);
  EXPECT_EQ(ChildrenOfA(), "b[] #text[x] #text[y] ");
  EXPECT_EQ(Ascii(y->Text()), "y");
}

// The parser keeps one copy of each name, so a walk finds a name once.
TEST_F(Libxml2Dom, ParsedElementsOfOneNameShareAKey) {
  ASSERT_TRUE(m_document->LoadXml(OLESTR("<a xmlns:p=\"urn:p\"><b/><b xmlns=\"urn:b\"/><p:b/></a>")));
  m_a = m_document->FirstChild();
  DomNodeListPtr children = m_a->ChildNodes();
  DomNodePtr plain = children->NextNode();
  DomNodePtr namespaced = children->NextNode();
  DomNodePtr prefixed = children->NextNode();
  ASSERT_NE(plain->NameKey(), nullptr);
  EXPECT_EQ(plain->NameKey(), namespaced->NameKey());
  EXPECT_EQ(prefixed->NameKey(), nullptr);
}

}  // namespace
}  // namespace kestrune
