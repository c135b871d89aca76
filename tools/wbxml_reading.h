// WBXML read through the component: ConvertToXML, and GetStatus for replies.
#pragma once

#include <optional>
#include <string>

#include "engine/automation_holders.h"
#include "engine/ole_string.h"

namespace kestrune::cli {

// The XML text of a stream, in UTF-8, from ConvertToXML. Empty input or a
// failing call throws CliError(kConversion) naming source, the call and its
// result.
ByteString ConvertToXml(const ByteString& wbxml, const std::string& source);

struct ReplyReading {
  ULONG taskId = 0;
  std::optional<ULONG> progress;  // none when the reply gives no value
  UniqueBstr xml;
  std::optional<ByteString> data;  // none when the reply has no Data payload
};

// ConvertToXml first, which tells a malformed stream apart, then GetStatus.
// Throws as ConvertToXml does.
ReplyReading ReadReply(const ByteString& wbxml, const std::string& source);

}  // namespace kestrune::cli
