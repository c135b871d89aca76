#include "tools/xml_findings.h"

#include <algorithm>

#include "dom_backends/xml_load_guard.h"
#include "engine/tag_table.h"
#include "engine/utf8.h"
#include "tools/call_result.h"
#include "tools/xml_parse_error.h"

namespace kestrune::cli {
namespace {

using dom_backend::GuardRefusal;

constexpr OleStringView kRootName = OLESTR("Vornal");
constexpr OleStringView kDataOpen = OLESTR("<Data>");
constexpr OleStringView kDataClose = OLESTR("</Data>");
constexpr OLECHAR kByteOrderMark = 0xFEFF;
const std::string kMaxDepth = std::to_string(dom_backend::kMaxElementDepth);
const std::string kMaxAttributes = std::to_string(dom_backend::kMaxAttributes);

OleString Widened(std::string_view ascii) { return OleString(ascii.begin(), ascii.end()); }

// The text the component parses for a caller's text: one leading byte
// order mark of a document passed over, the content of the first
// <Data>...</Data> cut out, inside the package's tags; and the way back to
// the caller's offsets.
class PlacedXml {
 public:
  PlacedXml(OleStringView text, XmlPlacement placement) : m_text(text), m_openSize(placement.open.size()) {
    if (placement.open.empty() && !text.empty() && text.front() == kByteOrderMark) m_skipped = 1;
    const OleStringView body = text.substr(m_skipped);
    const std::size_t open = body.find(kDataOpen);
    const std::size_t close = body.find(kDataClose);
    if (open != OleStringView::npos && close != OleStringView::npos) {
      m_pair = true;
      m_pairClose = m_skipped + close;
      if (close >= open + kDataOpen.size()) {
        m_cutStart = open + kDataOpen.size();
        m_cutSize = close - m_cutStart;
      } else {
        m_closeFirst = true;
      }
    }
    if (placement.open.empty() && placement.close.empty() && m_cutSize == 0) {
      m_parsed = body;  // a document without Data content: the caller's text as it is
      return;
    }
    m_joined = Widened(placement.open);
    m_joined.append(body.substr(0, m_cutStart)).append(body.substr(std::min(m_cutStart + m_cutSize, body.size())));
    m_joined.append(Widened(placement.close));
    m_parsed = m_joined;
  }
  PlacedXml(const PlacedXml&) = delete;
  PlacedXml& operator=(const PlacedXml&) = delete;

  OleStringView Parsed() const { return m_parsed; }
  // Whether the text has a <Data> and a </Data> (the first one at offset
  // PairClose), and whether that comes first.
  bool HasDataPair() const { return m_pair; }
  bool CloseComesFirst() const { return m_closeFirst; }
  std::size_t PairClose() const { return m_pairClose; }

  // The caller's offset of a parsed one, within the caller's text.
  std::size_t CallerOffset(std::size_t parsed) const {
    std::size_t offset = parsed < m_openSize ? 0 : parsed - m_openSize;
    if (offset >= m_cutStart) offset += m_cutSize;
    return std::min(offset + m_skipped, m_text.size());
  }

 private:
  OleStringView m_text;
  std::size_t m_openSize;
  std::size_t m_skipped = 0;
  std::size_t m_cutStart = OleStringView::npos;
  std::size_t m_cutSize = 0;
  bool m_pair = false;
  bool m_closeFirst = false;
  std::size_t m_pairClose = 0;
  OleString m_joined;
  OleStringView m_parsed;
};

std::string Quoted(OleStringView name) { return "'" + ToUtf8(name) + "'"; }

std::string DescribeRefusal(const dom_backend::GuardFinding& finding) {
  const std::string name = Quoted(finding.name);
  switch (finding.reason) {
    case GuardRefusal::kMarkupDeclaration: return "a DOCTYPE or other markup declaration is refused";
    case GuardRefusal::kTooDeep:
      return "element " + name + " is nested deeper than " + kMaxDepth + " levels, which is refused";
    case GuardRefusal::kTooManyAttributes:
      return "element " + name + " has more than " + kMaxAttributes +
             " attributes (namespace declarations count), "
             "which is refused";
    case GuardRefusal::kBadName:
      return name +
             " is not a qualified name (a colon at either end, two colons, or a local part that cannot "
             "begin a name)";
    case GuardRefusal::kReservedNamespace:
      return "the namespace declaration " + name +
             " is refused: it binds xmlns, rebinds xml, binds a reserved "
             "namespace or undeclares a prefix";
    case GuardRefusal::kUndeclaredPrefix:
      return "the prefix of " + name + " is declared neither on its element nor on an enclosing one";
  }
  return "refused";
}

// Where a package's fragment begins with an XML declaration, which only a
// document's start may hold.
std::optional<std::size_t> LeadingDeclaration(OleStringView text) {
  const std::size_t first = text.find_first_not_of(OLESTR(" \t\r\n"));
  if (first == OleStringView::npos || text.substr(first, 5) != OLESTR("<?xml") || text.size() <= first + 5) {
    return std::nullopt;
  }
  const OLECHAR after = text[first + 5];
  if (after != ' ' && after != '\t' && after != '\r' && after != '\n' && after != '?') return std::nullopt;
  return first;
}

TextPosition PositionOf(OleStringView text, std::size_t offset) { return PositionCounter(text).At(offset); }

// Warnings for what the stream drops, from the guard's scan of a text that loaded.
class DroppedXmlObserver final : public dom_backend::XmlMarkupObserver {
 public:
  DroppedXmlObserver(const PlacedXml& placed, OleStringView text, XmlPlacement placement, const std::string& source,
                     Warnings& warnings)
      : m_placed(placed),
        m_positions(text),
        m_placement(placement),
        m_topDepth(static_cast<int>(std::count(placement.open.begin(), placement.open.end(), '<')) + 1),
        m_source(source),
        m_warnings(warnings) {}

  // Positions and UTF-8 names are made only for a warning: a text that
  // loads is mostly elements of the code page without attributes.
  void StartTag(OleStringView name, std::size_t offset, int depth) override {
    m_name = OleStringView();
    if (offset < m_placement.open.size()) return;  // the package's own
    m_name = name;
    m_offset = offset;
    if (depth == m_topDepth) TopElement();
    if (m_table.TokenOf(name) == CTagTable::kUnknownToken) {
      Warn("element '" + ToUtf8(name) + "' is outside the code page; it goes out as token 0x00");
    }
  }

  void Attribute(OleStringView name) override {
    if (m_name.empty()) return;
    Warn("attribute '" + ToUtf8(name) + "' of element '" + ToUtf8(m_name) + "' is not carried");
  }

 private:
  void Warn(const std::string& message) {
    m_warnings.Add(Where(m_source, m_positions.At(m_placed.CallerOffset(m_offset))), message);
  }

  void TopElement() {
    const bool isRoot = m_name == kRootName;
    if (m_placement.open.empty()) {
      if (!m_rootSeen && !isRoot) Warn("the root element is '" + ToUtf8(m_name) + "', not Vornal");
      m_rootSeen = true;
    } else if (isRoot) {
      Warn("the XML is a whole Vornal document, which the package puts inside " + std::string(m_placement.open) +
           " again; give only what goes inside (encode converts whole documents)");
    }
  }

  const PlacedXml& m_placed;
  PositionCounter m_positions;
  XmlPlacement m_placement;
  int m_topDepth;
  const std::string& m_source;
  Warnings& m_warnings;
  CTagTable m_table;
  OleStringView m_name;  // of the last start tag in the caller's text
  std::size_t m_offset = 0;
  bool m_rootSeen = false;
};

}  // namespace

XmlExplanation ExplainRejectedXml(OleStringView text, XmlPlacement placement, std::string_view fallback) {
  const PlacedXml placed(text, placement);
  if (placed.HasDataPair() && (placed.CloseComesFirst() || !placement.cutsData)) {
    return {PositionOf(text, placed.PairClose()),
            placed.CloseComesFirst() ? "\"</Data>\" comes before the first \"<Data>\", which is refused"
                                     : "a Data element with start and end tags is refused here (write <Data/>)"};
  }
  const OleStringView parsed = placed.Parsed();
  if (const auto refusal = dom_backend::ScanXmlMarkup(parsed, nullptr).refusal) {
    return {PositionOf(text, placed.CallerOffset(refusal->offset)), DescribeRefusal(*refusal)};
  }
  if (!placement.open.empty()) {
    if (const auto declaration = LeadingDeclaration(text)) {
      return {PositionOf(text, *declaration),
              "an XML declaration (<?xml ...?>) stands only at the start of a document, and the package puts the "
              "XML inside " +
                  std::string(placement.open) + ": leave the declaration out"};
    }
  }
  const std::optional<XmlParseError> error = FindXmlParseError(ToUtf8(parsed));
  if (!error || (!error->position && error->reason.empty())) return {std::nullopt, std::string(fallback)};
  XmlExplanation explanation{std::nullopt, "not well-formed XML"};
  if (error->position) explanation.position = PositionOf(text, placed.CallerOffset(OffsetAt(parsed, *error->position)));
  if (!error->reason.empty()) explanation.reason += ": " + error->reason;
  return explanation;
}

void WarnOfDroppedXml(OleStringView text, XmlPlacement placement, const std::string& source, Warnings& warnings) {
  const PlacedXml placed(text, placement);
  DroppedXmlObserver observer(placed, text, placement, source, warnings);
  dom_backend::ScanXmlMarkup(placed.Parsed(), &observer);
}

void CheckXmlCall(HRESULT hr, const std::string& source, std::string_view call, OleStringView text,
                  XmlPlacement placement, std::string_view fallback) {
  if (hr != E_FAIL) return CheckCall(hr, source, call);
  const XmlExplanation explanation = ExplainRejectedXml(text, placement, fallback);
  CheckCall(hr, explanation.position ? Where(source, *explanation.position) : source, call,
            {{E_FAIL, explanation.reason}});
}

}  // namespace kestrune::cli
