#include "tools/xml_findings.h"

#include <optional>

#include "engine/tag_table.h"
#include "engine/utf8.h"
#include "platform/xml_load_guard.h"
#include "tools/call_result.h"
#include "tools/xml_parse_error.h"
#include "tools/xml_scan.h"

namespace kestrune::cli {
namespace {

constexpr std::string_view kRootName = "Vornal";
// A fragment parses inside an element of this name, on the text's own line.
constexpr std::string_view kFragmentOpen = "<r>";
constexpr std::string_view kFragmentClose = "</r>";

const std::size_t kMaxDepth = static_cast<std::size_t>(platform::kMaxElementDepth);

// The load guard's refusal: a markup declaration, or an element deeper than
// the guard allows.
std::optional<std::string> GuardRefusal(std::string_view utf8, XmlPlacement placement) {
  std::optional<std::string> refusal;
  XmlScanEvents events;
  events.declaration = [&](TextPosition position) {
    refusal = Describe(position) + ": a DOCTYPE or other markup declaration, which is refused";
  };
  events.startTag = [&](const StartTag& tag) {
    if (!refusal && placement.enclosingDepth + tag.depth + 1 > kMaxDepth) {
      refusal = Describe(tag.position) + ": element '" + tag.name + "' nests deeper than " +
                std::to_string(kMaxDepth) + " levels, which is refused";
    }
  };
  ScanXml(utf8, events);
  return refusal;
}

std::optional<XmlParseError> ParseError(std::string_view utf8, XmlPlacement placement) {
  if (placement.wholeDocument) return FindXmlParseError(utf8);
  std::string wrapped;
  wrapped.reserve(utf8.size() + kFragmentOpen.size() + kFragmentClose.size());
  wrapped.append(kFragmentOpen).append(utf8).append(kFragmentClose);
  std::optional<XmlParseError> error = FindXmlParseError(wrapped);
  if (error && error->position && error->position->line == 1) {
    std::size_t& column = error->position->column;
    column = column > kFragmentOpen.size() ? column - kFragmentOpen.size() : 1;
  }
  return error;
}

}  // namespace

std::string ExplainRejectedXml(std::string_view utf8, XmlPlacement placement, std::string_view fallback) {
  if (std::optional<std::string> refusal = GuardRefusal(utf8, placement)) return *refusal;
  const std::optional<XmlParseError> error = ParseError(utf8, placement);
  if (!error || (!error->position && error->reason.empty())) return std::string(fallback);
  std::string text = "not well-formed XML";
  if (error->position) text = Describe(*error->position) + ": " + text;
  if (!error->reason.empty()) text += ": " + error->reason;
  return text;
}

void WarnOfDroppedXml(std::string_view utf8, XmlPlacement placement, const std::string& source, Warnings& warnings) {
  CTagTable table;
  bool rootSeen = false;
  XmlScanEvents events;
  events.startTag = [&](const StartTag& tag) {
    const std::string where = source + ": " + Describe(tag.position);
    if (placement.wholeDocument && tag.depth == 0 && !rootSeen) {
      rootSeen = true;
      if (tag.name != kRootName) {
        warnings.Add(where, "the root element is '" + tag.name + "', not Vornal");
      }
    }
    if (table.TokenOf(FromUtf8(tag.name)) == CTagTable::kUnknownToken) {
      warnings.Add(where, "element '" + tag.name + "' is outside the code page; it goes out as token 0x00");
    }
    for (const std::string& attribute : tag.attributes) {
      warnings.Add(where, "attribute '" + attribute + "' of element '" + tag.name + "' is not carried");
    }
  };
  ScanXml(utf8, events);
}

void CheckXmlCall(HRESULT hr, const std::string& source, std::string_view call, std::string_view utf8,
                  XmlPlacement placement, std::string_view fallback) {
  if (hr != E_FAIL) return CheckCall(hr, source, call);
  CheckCall(hr, source, call, {{E_FAIL, ExplainRejectedXml(utf8, placement, fallback)}});
}

}  // namespace kestrune::cli
