#include "tests/differential/xml_generator.h"

#include "engine/utf8.h"
#include "tests/differential/wine_limits.h"

namespace kestrune::differential {
namespace {

// Items of an element's content, and pieces of one text (besides white
// space around): a text node joins at most kMostItems texts.
constexpr std::uint32_t kMostItems = 4, kMostPieces = 4;
static_assert(kMostItems * (kMostPieces + 2) <= kMostPiecesPerText);
// UTF-16 units of one element's content: at 3 UTF-8 bytes per unit at most, a
// document or a request joining up to four contents stays within kMostDocumentBytes.
constexpr std::size_t kMostContentUnits = kMostDocumentBytes / 3 / 4;

constexpr const char* kUnknownNames[] = {"data", "Unknown", "x:SID", "Élément", "状态", "VORNAL", "Vornal2", "_a.b-c"};

constexpr const char* kAscii[] = {"7",          "50",    "abc", "Hello world", "a-b_c.d", "0", "-1",  "+42",
                                  "2147483648", "12abc", "x>y", "say \"hi\"",  "it's",    "L", "Data"};
constexpr const char* kNonAscii[] = {"é", "Ä", "ÿ", "À", "ñandú", "Ωμέγα", "€", "‰", "\u00a0", "\u2028"};
constexpr const char* kCjk[] = {"中文", "状态报告", "ア", "한국어"};
constexpr const char* kEmoji[] = {"😀", "👍🏽", "𝄞", "🇩🇪"};
constexpr const char* kReferences[] = {"&amp;",  "&lt;",   "&gt;",  "&quot;",   "&apos;",
                                       "&#233;", "&#x20;", "&#32;", "&#x4E2D;", "&#x1F600;",
                                       "&#13;",  "&#10;",  "&#9;",  "&#xA0;",   "&#x41;"};
constexpr const char* kWhite[] = {" ",      "  ",     "\t",       "\n",     "\r\n", "\r",     " \t ",
                                  "\n    ", "\r\n\t", "\t\r\n  ", "\r\r\n", " \r",  "&#x20;", "&#9;\r\n"};
constexpr const char* kMarkup[] = {"<![CDATA[x]]>", "<![CDATA[ ]]>",    "<![CDATA[<Data>&amp;]]>",
                                   "<![CDATA[]]>",  "<![CDATA[é 中]]>", "<!--c-->",
                                   "<!-- é -->",    "<?pi x?>",         "<?pi?>"};
// An element gets one of these or two different ones, never both xml:space.
constexpr const char* kAttributes[] = {" xml:space=\"preserve\"", " xml:space=\"default\"", " a=\"1\"", " b='x&amp;é'",
                                       " xmlns:p=\"urn:p\" p:c=\"\""};
constexpr const char* kDeclarations[] = {"<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                                         "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\"?>",
                                         "<?xml version='1.0'?>\r\n"};
constexpr const char* kBeforeRoot[] = {"<!-- before -->", "<?host x?>", "\r\n", "\n  ", "<!---->"};

}  // namespace

void AppendText(OleString& out, std::string_view utf8) { AppendUtf16(utf8, out); }

OleString Units(std::string_view utf8) { return FromUtf8(utf8); }

OleString XmlGenerator::Name() {
  if (m_random.Chance(85)) return *m_codePage.NameOf(static_cast<BYTE>(m_random.Between(0x05, 0x3D)));
  return Units(m_random.Pick(kUnknownNames));
}

OleString XmlGenerator::Piece() {
  switch (m_random.Below(11)) {
    case 0:
    case 1: return Units(m_random.Pick(kAscii));
    case 2: return Units(m_random.Pick(kNonAscii));
    case 3: return Units(m_random.Pick(kCjk));
    case 4: return Units(m_random.Pick(kEmoji));
    case 5: return Units(m_random.Pick(kReferences));
    case 6:
    case 7: return Units(m_random.Pick(kWhite));
    case 8: return Units(m_random.Pick(kMarkup));
    case 9: {
      // A run long enough for a parser to cut it into chunks.
      const char* unit = m_random.Pick({"é", "中", "a", " ", "😀"});
      const std::uint32_t count = m_random.Chance(90) ? m_random.Between(250, 700) : m_random.Between(5000, 20000);
      OleString run;
      for (std::uint32_t i = 0; i < count && run.size() + 2 <= kLongestGeneratedRun; ++i) AppendText(run, unit);
      return run;
    }
    default: {
      OleString mixed = Units(m_random.Pick(kAscii));
      return mixed + Units(m_random.Pick(kNonAscii));
    }
  }
}

OleString XmlGenerator::Text() {
  OleString text;
  if (m_random.Chance(30)) AppendText(text, m_random.Pick(kWhite));
  const std::uint32_t pieces = m_random.Between(1, kMostPieces);
  for (std::uint32_t i = 0; i < pieces; ++i) text += Piece();
  if (m_random.Chance(30)) AppendText(text, m_random.Pick(kWhite));
  return text;
}

OleString XmlGenerator::OpenTag(const OleString& name) {
  OleString tag = Units("<") + name;
  if (name.size() > 2 && name[1] == ':') AppendText(tag, " xmlns:x=\"urn:x\"");
  return tag;
}

OleString XmlGenerator::StartTag(const OleString& name) {
  OleString tag = OpenTag(name);
  if (m_random.Chance(70)) return tag;
  // One or two attributes of different kinds.
  const std::uint32_t first = m_random.Below(std::size(kAttributes));
  AppendText(tag, kAttributes[first]);
  static_assert(2 <= kWineAttributesPerElement);
  if (first > 1 && m_random.Chance(30)) AppendText(tag, kAttributes[m_random.Below(first)]);
  return tag;
}

OleString XmlGenerator::Element(int depth) {
  const OleString name = Name();
  OleString element = StartTag(name);
  if (m_random.Chance(20)) return element + Units("/>");
  element += Units(">");
  element += Content(depth - 1);
  return element + Units("</") + name + Units(">");
}

OleString XmlGenerator::Content(int depth) {
  OleString content;
  const std::uint32_t items = m_random.Between(0, kMostItems);
  for (std::uint32_t i = 0; i < items; ++i) {
    const std::uint32_t kind = m_random.Below(10);
    OleString item;
    if (kind < 4 && depth > 0) {
      item = Element(depth);
    } else if (kind < 8) {
      item = Text();
    } else if (kind < 9) {
      item = Units(m_random.Pick(kMarkup));
    } else {
      item = Units("<Data>") + DataContent() + Units("</Data>");
    }
    // Content stops short of a size that Wine might not load (wine_limits.h).
    if (content.size() + item.size() > kMostContentUnits) break;
    content += item;
  }
  return content;
}

OleString XmlGenerator::DataContent() {
  switch (m_random.Below(6)) {
    case 0: return OleString();
    case 1: return Units(m_random.Pick({"abc", "x<y&z", "<a><b>", "]]>", "😀", "é中"}));
    case 2: {
      OleString content;
      const std::uint32_t count = m_random.Between(1, 600);
      for (std::uint32_t i = 0; i < count; ++i) content.push_back(static_cast<OLECHAR>('a' + i % 26));
      return content;
    }
    default: return Text();
  }
}

OleString XmlGenerator::Document() {
  OleString document;
  if (m_random.Chance(10)) document.push_back(0xFEFF);
  if (m_random.Chance(20)) AppendText(document, m_random.Pick(kDeclarations));
  const std::uint32_t before = m_random.Chance(75) ? 0 : m_random.Between(1, 2);
  for (std::uint32_t i = 0; i < before; ++i) AppendText(document, m_random.Pick(kBeforeRoot));
  const OleString root = m_random.Chance(90) ? Units("Vornal") : Name();
  document += StartTag(root) + Units(">");
  document += Content(static_cast<int>(m_random.Between(1, 5)));
  document += Units("</") + root + Units(">");
  if (m_random.Chance(10)) AppendText(document, m_random.Pick(kBeforeRoot));
  return document;
}

OleString XmlGenerator::Break(OleString text) {
  const std::size_t at = text.empty() ? 0 : m_random.Below(static_cast<std::uint32_t>(text.size()));
  switch (m_random.Below(10)) {
    case 0: text.resize(at); return text;
    case 1: return text.insert(at, Units("<"));
    case 2: return text.insert(at, Units("&bogus;"));
    case 3: return Units("<!DOCTYPE Vornal [<!ENTITY e \"x\">]>") + text;
    case 4: return text + Units("<Vornal/>");
    case 5: return text.insert(at, Units(m_random.Chance(50) ? "</Mismatch>" : "<y:undeclared/>"));
    case 6: return text.insert(at, 1, OLECHAR(0));
    case 7: return text.insert(at, 1, OLECHAR(0xD800));
    case 8: return Units("</Data>") + text + Units("<Data>");
    default: return text.insert(at, Units("<Data>"));
  }
}

}  // namespace kestrune::differential
