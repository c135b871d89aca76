// WBXML read through the component: ConvertToXML, and GetStatus for replies.
#pragma once

#include <optional>
#include <string>

#include "platform/automation_holders.h"
#include "platform/ole_string.h"
#include "tools/warnings.h"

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

// Warns when wbxml does not begin with the dialect's header or leaves
// elements open at its end.
void WarnOfIncompleteStream(const ByteString& wbxml, const std::string& source, Warnings& warnings);

}  // namespace kestrune::cli
