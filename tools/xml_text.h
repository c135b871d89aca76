// XML text from files and arguments, as the UTF-16 that the component takes.
#pragma once

#include <string>
#include <string_view>

#include "platform/ole_string.h"

namespace kestrune::cli {

// Text in UTF-8, with or without a byte order mark, or in UTF-16 with one.
// Text that is not valid in its encoding, or that holds a NUL (the component
// would stop reading there), throws CliError(kConversion) naming source.
OleString DecodeXmlText(std::string_view bytes, const std::string& source);

// The text of an XML argument: "@FILE" reads FILE ("@-": stdin), anything
// else is the argument's own UTF-8 text.
OleString XmlFromArgument(const std::string& argument);

// The name that messages use for an XML argument: the file, or "XML argument".
std::string XmlArgumentName(const std::string& argument);

}  // namespace kestrune::cli
