#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "dom_backends/platform_dom_document.h"
#include "engine/wbxml_converter.h"
#include "platform/errors.h"
#include "tests/test_support.h"

namespace kestrune {
namespace {

using test::BytesOf;
using test::Data;
using test::Hex;
using test::ToHex;

// Stream puts these bytes in front of an expected body, so the tables spell out only what follows
// them. EncodeNode gives no header, so its results are compared without Stream.
constexpr char kHeader[] = "02 81 0F 6A 00";

// The returned object owns the copy. Where a test writes Text(xml).Get() inside a call, the
// temporary lives until the end of that full expression, so the pointer is valid for the whole
// call but must not be kept after it.
UniqueBstr Text(OleStringView text) { return UniqueBstr::Copy(text); }

// The stream XmlToWbxml gives for xml, as hex, or the failure's code.
struct Encoded {
  // XmlToWbxml reports success as S_FALSE, not S_OK, so test this with SUCCEEDED or against
  // S_FALSE itself.
  HRESULT hr;
  // Empty on failure; a successful stream has at least the header, so the two cannot be confused.
  std::string hex;
};

// The output variant is read only after a success code, because a failed call leaves it without a
// byte array.
Encoded Encode(CWbxmlConverter& engine, OleStringView xml) {
  ScopedVariant out;
  const HRESULT hr = engine.XmlToWbxml(Text(xml).Get(), out.Get());
  return {hr, SUCCEEDED(hr) ? ToHex(BytesOf(out.Ref())) : std::string()};
}

// The joined text goes through Hex and back through ToHex, so the expected side has the same
// spelling as the encoder's side and the spacing in a body does not matter. An empty body gives
// the header alone.
std::string Stream(const std::string& body) { return ToHex(Hex(std::string(kHeader) + " " + body)); }

// Data is the special element. Content between a plain opening and closing Data tag is cut out
// before loading and shows up as that many 01 bytes: abc gives 4C C3 03 01 01 01 01, where three
// bytes are placeholders and the fourth closes the element. The length counts UTF-16 units, so one
// character beyond the BMP gives 02. A tag written differently, with an attribute or a space, is
// not cut, and its text is encoded like other text.
struct EncodeCase {
  const char* name;
  const OLECHAR* xml;
  // An element is one token byte, with 40 added when it has children, and then a closing 01 is
  // needed. Text is C3, a length in UTF-8 bytes and the bytes themselves. So ID holding 12 inside
  // Vornal is 4B (0B + 40), 5A (1A + 40), C3 02 31 32, then 01 for ID and 01 for Vornal. A name
  // outside the table takes 00, or 40 with children.
  const char* body;  // after the header
};

const EncodeCase kEncodeCases[] = {
    {"RootWithoutChildren", OLESTR("<Vornal/>"), "0B"},
    {"NestedEmptyElement", OLESTR("<Vornal><Execute><Cancel/></Execute></Vornal>"), "4B 53 09 01 01"},
    {"IndentationGivesNoBytes", OLESTR("<Vornal>\n  <Execute>\n    <Cancel/>\n  </Execute>\n</Vornal>\n"),
     "4B 53 09 01 01"},
    {"AttributesGiveNoBytes", OLESTR("<Vornal a=\"1\"><Execute><Cancel reason=\"x\"/></Execute></Vornal>"),
     "4B 53 09 01 01"},
    {"Text", OLESTR("<Vornal><ID>12</ID></Vornal>"), "4B 5A C3 02 31 32 01 01"},
    {"TextInUtf8", OLESTR("<Vornal><Name>\u00E9</Name></Vornal>"), "4B 64 C3 02 C3 A9 01 01"},
    {"TextBeyondBmp", OLESTR("<Name>\xD83D\xDE00</Name>"), "64 C3 04 F0 9F 98 80 01"},
    {"UnpairedSurrogatesBecomeReplacementCharacters",
     OLESTR("<Name>a\xD800"
            "b\xDC00</Name>"),
     "64 C3 08 61 EF BF BD 62 EF BF BD 01"},
    {"ReferenceResolved", OLESTR("<Vornal><Name>&lt;</Name></Vornal>"), "4B 64 C3 01 3C 01 01"},
    {"MixedContent", OLESTR("<Vornal><Name>a<ID/>b</Name></Vornal>"), "4B 64 C3 01 61 1A C3 01 62 01 01"},
    {"OnlyCommentStillHasChildren", OLESTR("<Vornal><Execute><!-- c --></Execute></Vornal>"), "4B 53 01 01"},
    // A CDATA section gives what a text node of the same characters gives.
    {"CdataIsText", OLESTR("<Vornal><Name><![CDATA[a<b]]></Name></Vornal>"), "4B 64 C3 03 61 3C 62 01 01"},
    {"WhitespaceOnlyCdataIsText", OLESTR("<Vornal><Name><![CDATA[ \n]]></Name></Vornal>"), "4B 64 C3 02 20 0A 01 01"},
    {"EmptyCdataIsEmptyText", OLESTR("<Vornal><Name><![CDATA[]]></Name></Vornal>"), "4B 64 C3 00 01 01"},
    {"CdataInUtf8", OLESTR("<Name><![CDATA[\u00E9&amp;]]></Name>"), "64 C3 07 C3 A9 26 61 6D 70 3B 01"},
    {"TextAndCdataStaySeparate", OLESTR("<Name>a<![CDATA[b]]>c</Name>"), "64 C3 01 61 C3 01 62 C3 01 63 01"},
    {"CdataSectionsApartStaySeparate", OLESTR("<Name><![CDATA[a]]><!--c--><![CDATA[b]]></Name>"),
     "64 C3 01 61 C3 01 62 01"},
    {"CdataAmongElements", OLESTR("<Vornal><![CDATA[x]]><ID/></Vornal>"), "4B C3 01 78 1A 01"},
    {"CdataOfDataTagsIsText", OLESTR("<Vornal><Name><![CDATA[<Data/>]]></Name></Vornal>"),
     "4B 64 C3 07 3C 44 61 74 61 2F 3E 01 01"},
    {"ProcessingInstructionGivesNoBytes", OLESTR("<Vornal><Execute><?app x?></Execute></Vornal>"), "4B 53 01 01"},
    // The document element is encoded, whatever stands around it.
    {"DeclarationGivesNoBytes", OLESTR("<?xml version=\"1.0\"?><Vornal><ID>1</ID></Vornal>"), "4B 5A C3 01 31 01 01"},
    {"CommentBeforeRootGivesNoBytes", OLESTR("<!-- c --><Vornal/>"), "0B"},
    {"ProcessingInstructionBeforeRootGivesNoBytes", OLESTR("<?app x?><Vornal/>"), "0B"},
    {"PrologAndTrailerGiveNoBytes",
     OLESTR("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n<?app x?>\n<Vornal><ID>1</ID></Vornal>\n"
            "<!-- after -->\n<?app y?>\n"),
     "4B 5A C3 01 31 01 01"},
    {"CommentAfterRootGivesNoBytes", OLESTR("<Vornal/><!-- c -->"), "0B"},
    {"ByteOrderMarkPassedOver", OLESTR("\xFEFF<Vornal/>"), "0B"},
    {"ByteOrderMarkAndDeclaration", OLESTR("\xFEFF<?xml version=\"1.0\"?>\r\n<Vornal><ID>1</ID></Vornal>"),
     "4B 5A C3 01 31 01 01"},
    {"ByteOrderMarkAndDataContent", OLESTR("\xFEFF<?xml version=\"1.0\"?><Vornal><Data>abc</Data></Vornal>"),
     "4B 4C C3 03 01 01 01 01 01"},
    {"ByteOrderMarkInsideIsText", OLESTR("<Name>\xFEFF</Name>"), "64 C3 03 EF BB BF 01"},
    {"UnknownWithoutChildren", OLESTR("<Vornal><Foo/></Vornal>"), "4B 00 01"},
    {"UnknownWithChildren", OLESTR("<Vornal><Foo><ID>1</ID></Foo></Vornal>"), "4B 40 5A C3 01 31 01 01 01"},
    {"NamesAreCaseSensitive", OLESTR("<Vornal><data>abc</data></Vornal>"), "4B 40 C3 03 61 62 63 01 01"},
    {"DataContentBecomesPlaceholder", OLESTR("<Vornal><Data>abc</Data></Vornal>"), "4B 4C C3 03 01 01 01 01 01"},
    {"DataContentNeedNotBeXml", OLESTR("<Vornal><Data>a<b&c</Data></Vornal>"), "4B 4C C3 05 01 01 01 01 01 01 01"},
    {"DataLengthCountsUtf16Units", OLESTR("<Vornal><Data>\xD83D\xDE00</Data></Vornal>"), "4B 4C C3 02 01 01 01 01"},
    {"EmptyDataPair", OLESTR("<Vornal><Data></Data></Vornal>"), "4B 0C 01"},
    {"EmptyDataElement", OLESTR("<Vornal><Data/></Vornal>"), "4B 0C 01"},
    {"EveryDataBecomesPlaceholder", OLESTR("<Vornal><Data>abc</Data><Data>xy</Data></Vornal>"),
     "4B 4C C3 03 01 01 01 01 4C C3 03 01 01 01 01 01"},
    {"DataWithAttributesIsNotCut", OLESTR("<Vornal><Data a=\"1\">abc</Data></Vornal>"), "4B 4C C3 03 61 62 63 01 01"},
    {"OpenTagWithoutCloseTagLoadsUnchanged", OLESTR("<Vornal><Data>abc</Data ></Vornal>"),
     "4B 4C C3 03 61 62 63 01 01"},
    {"PrefixedNamesAreUnknown", OLESTR("<Vornal xmlns:p=\"urn:p\"><p:Data>ab</p:Data><p:File/><p:File/></Vornal>"),
     "4B 40 C3 02 61 62 01 00 00 01"},
    {"NamespacedDataBecomesPlaceholder",
     OLESTR("<Vornal xmlns:p=\"urn:p\"><Data>ab</Data><p:Data/><Data xmlns=\"urn:d\"/></Vornal>"),
     "4B 4C C3 02 01 01 01 00 4C C3 02 01 01 01 01"},
    {"MarkupEndingInAIsNoDataTag", OLESTR("<Vornal a=\"a>a>\"><Name>a>Data></Name><Data/></Vornal>"),
     "4B 64 C3 07 61 3E 44 61 74 61 3E 01 0C 01"},
};

class EncodeTable : public testing::TestWithParam<EncodeCase> {};

// Each case gets its own engine, so an unknown name recorded by one case cannot affect another.
TEST_P(EncodeTable, GivesStream) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  const Encoded encoded = Encode(engine, GetParam().xml);
  EXPECT_EQ(encoded.hr, S_FALSE);
  EXPECT_EQ(encoded.hex, Stream(GetParam().body));
}

INSTANTIATE_TEST_SUITE_P(Cases, EncodeTable, testing::ValuesIn(kEncodeCases), test::CaseName());

TEST(Encoder, ReadsBstrUpToItsFirstZero) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  // An array rather than a pointer, since a view made from a pointer would end at the embedded
  // zero. The length taken below drops just the terminator, leaving 17 units: 9 for the element,
  // the zero, and 7 of broken markup that would fail the load if it were read.
  const OLECHAR text[] = OLESTR("<Vornal/>\0<Broken");
  EXPECT_EQ(Encode(engine, OleStringView(text, sizeof(text) / sizeof(OLECHAR) - 1)).hex, Stream("0B"));
}

// The tags are found at every position, and only before the first zero.
TEST(Encoder, FindsDataTagsWhereverTheyStandBeforeTheFirstZero) {
  for (std::size_t spaces = 0; spaces < 80; ++spaces) {
    CWbxmlConverter engine(CreatePlatformDomDocument);
    const OleString pad(spaces, ' ');
    const OleString cut = OLESTR("<Vornal>") + pad + OLESTR("<Data>abc") + pad + OLESTR("</Data></Vornal>");
    EXPECT_EQ(Encode(engine, cut).hex, Stream("4B 4C C3 " + ToHex(std::string(1, static_cast<char>(3 + spaces))) + " " +
                                              ToHex(std::string(3 + spaces, '\x01')) + " 01 01"))
        << spaces;
    const OleString afterZero =
        OLESTR("<Vornal><Data/></Vornal>") + pad + OleString(1, OLECHAR(0)) + OLESTR("<Data>abc</Data>");
    OleString content = OLESTR("kept");
    DomDocument* document = engine.PrepareDocument(afterZero, &content);
    ASSERT_NE(document, nullptr) << spaces;
    EXPECT_EQ(content, OLESTR("kept"));
    EXPECT_EQ(ToHex(engine.EncodeNode(*document->FirstChild(), 0)), "4B 0C 01") << spaces;
  }
}

// FirstChild gives whatever node comes first, while DocumentElement looks for the element. Before
// a load there is no element and the result is null; a second load replaces the first document
// instead of adding to it.
TEST(EncoderDocument, DocumentElementPassesOverWhatStandsAroundIt) {
  DomDocumentPtr document = CreatePlatformDomDocument();
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->DocumentElement(), nullptr);
  ASSERT_TRUE(document->LoadXml(OLESTR("<?xml version=\"1.0\"?><!--c--><?p x?><Vornal><ID/></Vornal><!--d-->")));
  const DomNodePtr first = document->FirstChild();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Kind(), DomNodeKind::kOther);
  const DomNodePtr root = document->DocumentElement();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Kind(), DomNodeKind::kElement);
  EXPECT_EQ(root->NodeName(), OLESTR("Vornal"));
  ASSERT_TRUE(document->LoadXml(OLESTR("<ID/>")));
  EXPECT_EQ(document->DocumentElement()->NodeName(), OLESTR("ID"));
}

// More names than the walk remembers at once, each met several times.
TEST(Encoder, EveryElementGetsTheTokenOfItsName) {
  // One engine and one document serve all rounds, because the point is that a name gets the same
  // token however many other names came between. File, a known name, is mixed in after each
  // unknown one to show that it never picks up a neighbour's token.
  CWbxmlConverter engine(CreatePlatformDomDocument);
  OleString xml = OLESTR("<Vornal><Data>x</Data>");
  std::string body = "4B 4C C3 01 01 01";
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 200; ++i) {
      const std::string digits = std::to_string(i);
      xml += OLESTR("<N") + OleString(digits.begin(), digits.end()) + OLESTR("/><File/>");
      body += " 00 14";
    }
    // The single x cut from the first Data sets the length for the whole walk, so these empty Data
    // elements also get one placeholder: 4C, C3 01, the placeholder 01 and the closing 01.
    xml += OLESTR("<Data/>");
    body += " 4C C3 01 01 01";
  }
  EXPECT_EQ(Encode(engine, xml + OLESTR("</Vornal>")).hex, Stream(body + " 01"));
  // The table starts with 57 names. The 200 new ones are counted once each although they are met
  // in three rounds.
  EXPECT_EQ(engine.TagTable()->Size(), 57u + 200u);
}

// Lengths are written in groups of seven bits, highest first, with the top bit set on all but the
// last byte. 200 is 1 * 128 + 72, so it becomes 81 48.
TEST(Encoder, LongTextHasTwoByteLength) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  const OleString xml = OLESTR("<Name>") + OleString(200, 'x') + OLESTR("</Name>");
  EXPECT_EQ(Encode(engine, xml).hex, Stream("64 C3 81 48 " + ToHex(std::string(200, 'x')) + " 01"));
}

// The stream carries only 00 for an unknown name, so the engine's table is the place where the
// name survives. The result of Encode is ignored here because the stream itself is covered by the
// table of cases.
TEST(Encoder, UnknownNameIsRecorded) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  Encode(engine, OLESTR("<Vornal><Foo/></Vornal>"));
  EXPECT_EQ(engine.TagTable()->Size(), 58u);
  ASSERT_NE(engine.TagTable()->NameOf(0x00), nullptr);
  EXPECT_EQ(*engine.TagTable()->NameOf(0x00), OLESTR("Foo"));
}

const OLECHAR* const kUnloadable[] = {
    OLESTR("<Vornal><ID></Vornal>"),
    OLESTR("\xFEFF\xFEFF<Vornal/>"),    // one byte order mark is passed over, not two
    OLESTR("<?xml version=\"1.0\"?>"),  // a declaration alone
    OLESTR("<!-- c -->"),               // a comment alone
    OLESTR("\xFEFF"),
    OLESTR("<Vornal><Data>abc</Vornal>"),                     // <Data> without </Data>, not well-formed
    OLESTR("<Vornal><!--</Data>--><Data>x</Data></Vornal>"),  // </Data> before <Data>
    OLESTR("plain words"),
    OLESTR(""),
};

// The variant is filled with a known value beforehand, so the test would notice a failure path
// that clears the output as well as one that writes to it.
TEST(EncoderFailure, UnloadableTextFailsAndLeavesOutUntouched) {
  for (const OLECHAR* xml : kUnloadable) {
    CWbxmlConverter engine(CreatePlatformDomDocument);
    ScopedVariant out;
    out.Get()->vt = VT_I4;
    out.Get()->lVal = 7;
    EXPECT_EQ(engine.XmlToWbxml(Text(xml).Get(), out.Get()), E_FAIL) << test::Ascii(xml);
    EXPECT_EQ(out.Ref().vt, VT_I4);
    EXPECT_EQ(out.Ref().lVal, 7);
  }
}

TEST(EncoderFailure, NullTextFails) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  ScopedVariant out;
  EXPECT_EQ(engine.XmlToWbxml(nullptr, out.Get()), E_FAIL);
  EXPECT_EQ(out.Ref().vt, VT_EMPTY);
}

// One engine goes through the whole list, alternating a failing text with a good one. A failed
// load must not drop the document or leave anything behind that alters the next stream.
TEST(EncoderFailure, FailedLoadKeepsTheDocumentForTheNextText) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  for (const OLECHAR* xml : kUnloadable) {
    EXPECT_EQ(Encode(engine, xml).hr, E_FAIL);
    ASSERT_NE(engine.Document(), nullptr);
    EXPECT_EQ(Encode(engine, OLESTR("<Vornal><ID>12</ID></Vornal>")).hex, Stream("4B 5A C3 02 31 32 01 01"));
  }
}

// The factory gives a null document. The second attempt makes sure that the first failure leaves
// no state that lets a later call go on without a document.
TEST(EncoderFailure, EngineWithoutDocumentFailsEveryTime) {
  CWbxmlConverter engine([] { return DomDocumentPtr(); });
  for (int attempt = 0; attempt < 2; ++attempt) {
    ScopedVariant out;
    EXPECT_EQ(engine.XmlToWbxml(test::Bstr("<Vornal/>").Get(), out.Get()), E_FAIL);
    EXPECT_EQ(out.Ref().vt, VT_EMPTY);
  }
}

// A null output is reported by an exception, unlike bad input text, which comes back as E_FAIL.
// Callers must be ready for both.
TEST(EncoderFailure, NullOutputRaises) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  EXPECT_THROW(engine.XmlToWbxml(test::Bstr("<Vornal/>").Get(), nullptr), HResultException);
}

// A DOM whose document loads anything and whose nodes fail every call.
class FailingNode : public DomNode {
 public:
  DomNodePtr FirstChild() override { throw _com_error(E_UNEXPECTED); }
  OleString NodeTypeString() override { throw _com_error(E_UNEXPECTED); }
  OleString NodeName() override { throw _com_error(E_UNEXPECTED); }
  OleString Text() override { throw _com_error(E_UNEXPECTED); }
  bool HasChildNodes() override { throw _com_error(E_UNEXPECTED); }
  // The last three members report failure through their result, as null or a failure code, while
  // those above throw _com_error. Code that walks a DOM meets both styles.
  DomNodeListPtr ChildNodes() override { return nullptr; }
  HRESULT SelectSingleNode(OleStringView, DomNodePtr&) override { return E_UNEXPECTED; }
  HRESULT AppendChild(DomNode&) override { return E_UNEXPECTED; }
};

class FailingWalkDocument : public DomDocument {
 public:
  // With loadThrows set, LoadXml itself throws. Without it the load succeeds, and the failure
  // comes only when the walk asks the first node for something.
  explicit FailingWalkDocument(bool loadThrows) : m_loadThrows(loadThrows) {}
  bool LoadXml(OleStringView) override {
    if (m_loadThrows) throw _com_error(E_UNEXPECTED);
    return true;
  }
  DomNodePtr FirstChild() override { return std::make_unique<FailingNode>(); }
  DomNodePtr CreateElement(OleStringView) override { throw _com_error(E_UNEXPECTED); }

 private:
  bool m_loadThrows;
};

// A text node as a DOM could hand it out, with whatever code units it holds.
class TextNode : public FailingNode {
 public:
  // Takes the text directly, so no parser can reject or change it before the encoder sees it.
  // Since the base class is FailingNode, the calls not overridden here still fail, which shows
  // that encoding a text node needs no more than its type and its text.
  explicit TextNode(OleString text) : m_text(std::move(text)) {}
  OleString NodeTypeString() override { return OLESTR("text"); }
  OleString Text() override { return m_text; }

 private:
  OleString m_text;
};

// Each unpaired surrogate turns into the three bytes EF BF BD, so the length is 1 + 3 + 1 + 3 = 8
// bytes for four code units.
TEST(EncoderText, UnpairedSurrogateBecomesReplacementCharacter) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  TextNode node(OleString(OLESTR("a")) + OLECHAR(0xD800) + OLESTR("b") + OLECHAR(0xDC00));
  EXPECT_EQ(ToHex(engine.EncodeNode(node, 0)), "C3 08 61 EF BF BD 62 EF BF BD");
}

// An error during the walk is not turned into a result code: the _com_error leaves both calls, and
// the output variant is still empty afterwards.
TEST(EncoderDomFailure, WalkFailureRaisesOutOfEncodeNodeAndXmlToWbxml) {
  CWbxmlConverter engine([] { return std::make_unique<FailingWalkDocument>(false); });
  FailingNode node;
  EXPECT_THROW(engine.EncodeNode(node, 0), _com_error);
  ScopedVariant out;
  EXPECT_THROW(engine.XmlToWbxml(test::Bstr("<Vornal/>").Get(), out.Get()), _com_error);
  EXPECT_EQ(out.Ref().vt, VT_EMPTY);
}

// The counterpart to the walk failure: an exception thrown while loading stops inside
// PrepareDocument, which returns null, and XmlToWbxml then gives E_FAIL. The engine still holds
// its document afterwards.
TEST(EncoderDomFailure, LoadFailureInsidePrepareDocumentIsCaught) {
  CWbxmlConverter engine([] { return std::make_unique<FailingWalkDocument>(true); });
  EXPECT_EQ(engine.PrepareDocument(OLESTR("<Vornal/>"), nullptr), nullptr);
  ScopedVariant out;
  EXPECT_EQ(engine.XmlToWbxml(test::Bstr("<Vornal/>").Get(), out.Get()), E_FAIL);
  EXPECT_NE(engine.Document(), nullptr);
}

// PrepareDocument and EncodeNode on their own.

OleString RootChildName(CWbxmlConverter& engine) {
  DomNodePtr root = engine.Document()->FirstChild();
  DomNodePtr child = root ? root->FirstChild() : nullptr;
  return child ? child->NodeName() : OleString();
}

TEST(PrepareDocument, CutsDataContentIntoThePlace) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  OleString content;
  ASSERT_NE(engine.PrepareDocument(OLESTR("<Vornal><Data>a<b</Data></Vornal>"), &content), nullptr);
  EXPECT_EQ(content, OLESTR("a<b"));
  // The handle to the root is a temporary that ends with this statement, so the handle to the
  // child has to stay usable without it.
  DomNodePtr data = engine.Document()->FirstChild()->FirstChild();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->NodeName(), OLESTR("Data"));
  EXPECT_FALSE(data->HasChildNodes());
}

TEST(PrepareDocument, WithoutThePairLeavesThePlaceAlone) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  OleString content = OLESTR("kept");
  EXPECT_NE(engine.PrepareDocument(OLESTR("<Vornal><ID/></Vornal>"), &content), nullptr);
  EXPECT_EQ(content, OLESTR("kept"));
  // A null place is accepted as long as there is no Data content to put there.
  EXPECT_NE(engine.PrepareDocument(OLESTR("<Vornal><ID/></Vornal>"), nullptr), nullptr);
}

// Two refusals: a Data pair with no place to put its content, even when that content is empty, and
// a closing tag that stands before the opening one. Both happen before anything is loaded, so the
// Execute document from the first call is still there at the end.
TEST(PrepareDocument, RefusalsLoadNothingAndKeepTheDocument) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  ASSERT_NE(engine.PrepareDocument(OLESTR("<Vornal><Execute/></Vornal>"), nullptr), nullptr);
  EXPECT_EQ(engine.PrepareDocument(OLESTR("<Vornal><Data></Data></Vornal>"), nullptr), nullptr);
  OleString content = OLESTR("kept");
  EXPECT_EQ(engine.PrepareDocument(OLESTR("<Vornal><!--</Data>--><Data>x</Data></Vornal>"), &content), nullptr);
  EXPECT_EQ(content, OLESTR("kept"));
  EXPECT_EQ(RootChildName(engine), OLESTR("Execute"));
}

// The length applies to Data elements alone: Name keeps its own text in all three calls. Zero and
// negative lengths mean no placeholders, so the empty Data is written as the bare 0C.
TEST(EncodeNodeLength, EveryDataElementTakesThePlaceholderLength) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  DomDocument* document = engine.PrepareDocument(OLESTR("<Vornal><Data/><Name>x</Name></Vornal>"), nullptr);
  ASSERT_NE(document, nullptr);
  DomNodePtr root = document->FirstChild();
  EXPECT_EQ(ToHex(engine.EncodeNode(*root, 3)), "4B 4C C3 03 01 01 01 01 64 C3 01 78 01 01");
  EXPECT_EQ(ToHex(engine.EncodeNode(*root, 0)), "4B 0C 64 C3 01 78 01 01");
  EXPECT_EQ(ToHex(engine.EncodeNode(*root, -1)), "4B 0C 64 C3 01 78 01 01");
}

// EncodeDocument, the encode step that XmlToWbxml and the builders share:
// the node each root takes, with or without one, and the data lengths that
// no byte array could carry.
struct EncodeDocumentCase {
  const char* name;
  const OLECHAR* xml;  // null: nothing loaded
  CWbxmlConverter::StreamRoot root;
  std::size_t dataLength;
  HRESULT hr;
  const char* body;  // after the header, on success
};

constexpr auto kFirstChild = CWbxmlConverter::StreamRoot::kFirstChild;
constexpr auto kDocumentElement = CWbxmlConverter::StreamRoot::kDocumentElement;
// One more than the largest signed 32-bit value, 2147483647, and so the smallest length that must
// be refused.
constexpr std::size_t kBeyondCount = std::size_t{1} << 31;

// With nothing loaded, kFirstChild fails but kDocumentElement succeeds with the header alone. A
// leading comment taken as the first child also succeeds and adds no bytes. The two oversized
// lengths fail although their documents have no Data element, so the limit holds whether or not
// the length would be used.
const EncodeDocumentCase kEncodeDocumentCases[] = {
    {"FirstChildOfNothingFails", nullptr, kFirstChild, 0, E_FAIL, ""},
    {"DocumentElementOfNothingIsTheHeaderAlone", nullptr, kDocumentElement, 0, S_OK, ""},
    {"FirstChildIsWhatStandsFirst", OLESTR("<!--c--><Vornal/>"), kFirstChild, 0, S_OK, ""},
    {"DocumentElementPassesOverWhatStandsFirst", OLESTR("<!--c--><Vornal/>"), kDocumentElement, 0, S_OK, "0B"},
    {"DataLengthGivesPlaceholders", OLESTR("<Vornal><Data/></Vornal>"), kFirstChild, 3, S_OK,
     "4B 4C C3 03 01 01 01 01 01"},
    {"DataLengthBeyondACountFailsFromTheFirstChild", OLESTR("<Vornal/>"), kFirstChild, kBeyondCount, E_FAIL, ""},
    {"DataLengthBeyondACountFailsFromTheDocumentElement", OLESTR("<Vornal/>"), kDocumentElement, kBeyondCount, E_FAIL,
     ""},
};

class EncodeDocumentTable : public testing::TestWithParam<EncodeDocumentCase> {};

// The stream starts with a known text. Success has to replace it completely with header and body,
// not append to it, and failure has to leave it as it was.
TEST_P(EncodeDocumentTable, GivesStreamOrLeavesItAlone) {
  const EncodeDocumentCase& c = GetParam();
  CWbxmlConverter engine(CreatePlatformDomDocument);
  // The engine gives a document before any text was prepared, which is what the cases with a null
  // xml encode.
  DomDocument* document = engine.Document();
  if (c.xml != nullptr) document = engine.PrepareDocument(c.xml, nullptr);
  ASSERT_NE(document, nullptr);
  ByteString stream = "kept";
  EXPECT_EQ(engine.EncodeDocument(*document, c.root, c.dataLength, 0, stream), c.hr);
  EXPECT_EQ(ToHex(stream), SUCCEEDED(c.hr) ? Stream(c.body) : ToHex("kept"));
}

INSTANTIATE_TEST_SUITE_P(Cases, EncodeDocumentTable, testing::ValuesIn(kEncodeDocumentCases), test::CaseName());

// Encode then decode on one engine gives the text back, for canonical
// documents of the dialect without Data content.

OleString AllNamesDocument() {
  CTagTable table;
  OleString xml = OLESTR("<Vornal>");
  for (BYTE token = 0x05; token <= 0x3D; ++token) xml += OLESTR("<") + *table.NameOf(token) + OLESTR("/>");
  return xml + OLESTR("</Vornal>");
}

// Forty nested elements of the same name around one value, so that decoding has to keep track of
// many open elements and close each of them.
OleString DeepDocument() {
  OleString xml;
  for (int level = 0; level < 40; ++level) xml += OLESTR("<Files>");
  xml += OLESTR("<Size>7</Size>");
  for (int level = 0; level < 40; ++level) xml += OLESTR("</Files>");
  return xml;
}

// The texts must already be in the form the decoder writes: empty elements in the short form, no
// indentation, and the five predefined entities escaped, quotes included. Any other spelling would
// come back as equivalent but different text.
TEST(RoundTrip, EncodeThenDecodeGivesTheTextBack) {
  const OleString documents[] = {
      OLESTR("<Vornal/>"),
      OLESTR("<Vornal><Execute><Cancel/></Execute></Vornal>"),
      OLESTR("<Vornal><GetStatus><ID>42</ID><All/></GetStatus></Vornal>"),
      OLESTR("<Vornal><Value>a&lt;b&amp;c&quot;d&apos;e&gt;f</Value></Vornal>"),
      OLESTR("<Vornal><Files><File><Name>\u00E9\u20AC\xD83D\xDE00</Name><Size>12</Size></File></Files></Vornal>"),
      OLESTR("<Vornal><Foo><ID>1</ID></Foo><Foo/></Vornal>"),
      AllNamesDocument(),
      DeepDocument(),
  };
  for (const OleString& xml : documents) {
    // Encoding and decoding share one engine because an unknown name such as Foo is only 00 or 40
    // in the stream; its text comes from the table that the encoding step filled.
    CWbxmlConverter engine(CreatePlatformDomDocument);
    ScopedVariant wbxml;
    ASSERT_EQ(engine.XmlToWbxml(Text(xml).Get(), wbxml.Get()), S_FALSE) << test::Ascii(xml);
    const ByteString bytes = BytesOf(wbxml.Ref());
    UniqueBstr text;
    ASSERT_EQ(engine.WbxmlToXml(Data(bytes), static_cast<std::int32_t>(bytes.size()), nullptr, text.Out()), S_OK);
    EXPECT_EQ(OleString(text.View()), xml) << test::Ascii(xml);
    // After a complete decode no element may remain open, or the next decode on this engine would
    // start from leftover state.
    EXPECT_TRUE(engine.OpenElements().empty());
  }
}

}  // namespace
}  // namespace kestrune
