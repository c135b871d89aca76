// Where and why a parser of the tool's own refuses XML text, for messages:
// the component reports only E_FAIL. The parse loads no DTD, substitutes no
// entities and reaches no network; it runs only on text that the load
// guard's checks pass (no DOCTYPE, nesting within bounds).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/text_position.h"

namespace kestrune::cli {

struct XmlParseError {
  std::optional<TextPosition> position;  // none when the parser gives none
  std::string reason;                    // may be empty
};

// The parser's first error in utf8, or none when it parses. Throws
// std::bad_alloc when the parser runs out of memory.
std::optional<XmlParseError> FindXmlParseError(std::string_view utf8);

}  // namespace kestrune::cli
