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

// One GetStatus call (two when the progress value is to be told apart from
// none); a failure is told as ConvertToXml tells it when the stream is
// malformed. Throws as ConvertToXml does.
ReplyReading ReadReply(const ByteString& wbxml, const std::string& source);

// Whether wbxml begins with the dialect's header 02 81 0F 6A 00.
bool StartsWithHeader(const ByteString& wbxml);

// Warns when wbxml leaves elements open at its end.
void WarnOfOpenElements(const ByteString& wbxml, const std::string& source, Warnings& warnings);

}  // namespace kestrune::cli
