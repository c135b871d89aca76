// What the tool tells about XML text beyond the component's result: why a
// text does not load, and what of a loaded text the WBXML does not carry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/automation.h"
#include "tools/warnings.h"

namespace kestrune::cli {

// Where the component loads the text: a whole document, or a fragment that
// a package places inside elements of its own (open and close are their
// tags as the package writes them).
struct XmlPlacement {
  std::string_view open;
  std::string_view close;
};
constexpr XmlPlacement kWholeDocument{"", ""};

// Why a text that the component refused does not load, as
// "line L, column C: REASON" when it can tell, or fallback. Throws std::bad_alloc
// when memory runs out.
std::string ExplainRejectedXml(std::string_view utf8, XmlPlacement placement, std::string_view fallback);

// Adds a warning for each attribute (with its element), each element name
// outside the code page, and for a document, a root other than Vornal.
void WarnOfDroppedXml(std::string_view utf8, XmlPlacement placement, const std::string& source, Warnings& warnings);

}  // namespace kestrune::cli

namespace kestrune::cli {

// CheckCall for a call that loads utf8: E_FAIL is explained by
// ExplainRejectedXml, with fallback when nothing more can be told.
void CheckXmlCall(HRESULT hr, const std::string& source, std::string_view call, std::string_view utf8,
                  XmlPlacement placement, std::string_view fallback);

}  // namespace kestrune::cli
