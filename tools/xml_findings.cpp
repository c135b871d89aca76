#include "tools/xml_findings.h"

#include <algorithm>
#include <optional>

#include "dom_backends/xml_load_guard.h"
#include "engine/tag_table.h"
#include "engine/utf8.h"
#include "tools/call_result.h"
#include "tools/xml_parse_error.h"
#include "tools/xml_scan.h"

namespace kestrune::cli {
namespace {

constexpr std::string_view kRootName = "Vornal";
const std::size_t kMaxDepth = static_cast<std::size_t>(dom_backend::kMaxElementDepth);

// The load guard's refusal: a markup declaration, or an element deeper than
// the guard allows.
std::optional<std::string> GuardRefusal(std::string_view utf8, XmlPlacement placement) {
  const auto enclosingDepth = static_cast<std::size_t>(std::count(placement.open.begin(), placement.open.end(), '<'));
  std::optional<std::string> refusal;
  XmlScanEvents events;
  events.declaration = [&](TextPosition position) {
    refusal = Describe(position) + ": a DOCTYPE or other markup declaration is refused";
  };
  events.startTag = [&](const StartTag& tag) {
    if (!refusal && enclosingDepth + tag.depth + 1 > kMaxDepth) {
      refusal = Describe(tag.position) + ": element '" + tag.name + "' is nested deeper than " +
                std::to_string(kMaxDepth) + " levels, which is refused";
    }
  };
  ScanXml(utf8, events);
  return refusal;
}

// Where utf8 ends: the position just after its last character.
TextPosition EndOf(std::string_view utf8) {
  TextPosition end;
  for (const char c : utf8) {
    if (c == '\n') {
      ++end.line;
      end.column = 1;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++end.column;
    }
  }
  return end;
}

// The parse of the text as the component loads it, with the position moved
// into the caller's text: past the package's open tags, and no further than
// the text's end.
std::optional<XmlParseError> ParseError(std::string_view utf8, XmlPlacement placement) {
  if (placement.open.empty()) return FindXmlParseError(utf8);
  std::string document;
  document.reserve(placement.open.size() + utf8.size() + placement.close.size());
  document.append(placement.open).append(utf8).append(placement.close);
  std::optional<XmlParseError> error = FindXmlParseError(document);
  if (!error || !error->position) return error;
  TextPosition& position = *error->position;
  if (position.line == 1) position.column = position.column > placement.open.size() ? position.column - placement.open.size() : 1;
  const TextPosition end = EndOf(utf8);
  if (position.line > end.line || (position.line == end.line && position.column > end.column)) position = end;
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
    if (placement.open.empty() && tag.depth == 0 && !rootSeen) {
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
