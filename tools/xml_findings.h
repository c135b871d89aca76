// What the tool tells about XML text beyond the component's result: why a
// text does not load, and what of a loaded text the WBXML does not carry.
// Both come from the load guard's own scan of the text the component
// parses, and positions are the caller's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/automation.h"
#include "platform/ole_string.h"
#include "tools/text_position.h"
#include "tools/warnings.h"

namespace kestrune::cli {

// Where the component loads the text: a whole document, or a fragment that
// a package places inside elements of its own (open and close are their
// tags as the package writes them). cutsData: the content of the first
// <Data>...</Data> is cut out before the parse, as encode, execute and
// supply do; otherwise such a pair fails the call.
struct XmlPlacement {
  std::string_view open;
  std::string_view close;
  bool cutsData = true;
};
constexpr XmlPlacement kWholeDocument{"", "", true};

struct XmlExplanation {
  std::optional<TextPosition> position;  // none when it cannot be told
  std::string reason;
};

// Why a text that the component refused does not load: the load guard's
// refusal, or the parser's error, or fallback. Linear in the text's size.
XmlExplanation ExplainRejectedXml(OleStringView text, XmlPlacement placement, std::string_view fallback);

// Adds a warning for each attribute (with its element), each element name
// outside the code page, for a document a root other than Vornal, and for a
// fragment a whole Vornal document, which the package would wrap again.
void WarnOfDroppedXml(OleStringView text, XmlPlacement placement, const std::string& source, Warnings& warnings);

// CheckCall for a call that loads text: E_FAIL is explained by
// ExplainRejectedXml, and its position goes with source as
// "SOURCE:LINE:COLUMN".
void CheckXmlCall(HRESULT hr, const std::string& source, std::string_view call, OleStringView text,
                  XmlPlacement placement, std::string_view fallback);

}  // namespace kestrune::cli
