// kestrune dump: a token-by-token listing of a WBXML stream.
#include "tools/command.h"
#include "tools/file_input.h"
#include "tools/file_output.h"
#include "tools/wbxml_dump.h"
#include "tools/wbxml_reading.h"

namespace kestrune::cli {
namespace {

void RunDump(const Arguments& arguments) {
  const std::string input = arguments.InputOrStdin();
  const ByteString stream = ReadWholeInput(input);
  OutputFile out(arguments.ValueOr("-o", "-"));
  if (arguments.Has("--json")) {
    const char* separator = "{\"items\": [\n";
    WalkWbxml(stream, true, [&](const DumpItem& item) {
      out.Write(separator);
      out.Write(DumpJson(item));
      separator = ",\n";
    });
    out.Write("\n]}\n");  // an empty stream has an item too
  } else {
    DumpWbxml(stream, [&out](std::string_view line) {
      out.Write(line);
      out.Write("\n");
    });
  }
  // The listing shows where a stream goes wrong; the decoder's verdict is the exit code.
  ConvertToXml(stream, DisplayName(input));
  out.Commit();
}

}  // namespace

const Command kDumpCommand{
    "dump",
    "list a WBXML stream token by token",
    R"(Usage: kestrune dump [FILE|-] [-o OUT|-] [--json]

Lists a WBXML stream one item per line, read the way the component's decoder
reads it: the offset (hex), the raw bytes (the first 8, then ..), and what
they mean, indented by the depth of open elements.

  HEADER   the header 02 81 0F 6A 00 at offset 0
  SKIP     any other 0x02: the decoder passes over it and 4 bytes unread
  TAG      an element: its name, +content when it opens content (token + 0x40)
  END      0x01: the element it closes
  OPAQUE   0xC3: its length and a printable preview (others shown as .);
           after an opening Data tag, the Data payload
  UNKNOWN  a token that names no element: no text, nothing opened

An OPAQUE that runs past the end of the stream ends the listing, since the
decoder then rejects the whole stream; elements still open at the end are
named. A stream that decode refuses (empty, or such an OPAQUE) is listed on
stdout all the same, and the command then fails (exit code 4); with -o,
nothing is written. Without FILE, or with -, stdin is read.

Options:
  -o OUT   write the listing to OUT instead of stdout
  --json   write the items as JSON instead, for scripts: {"items": [...]},
           one object per item and line, with "offset", "size", "depth"
           (open elements around it), "bytes" (hex, without an OPAQUE's
           content) and "kind": "header", "skip", "tag" and "unknown"
           (with "token", the byte, and "content"; a tag with "name"),
           "end" ("name": the element it closes, or null), "opaque"
           ("length", "payload": whether it is a Data payload, and
           "text", or "hex" for a payload or text that is not UTF-8),
           "malformed" ("fault"), "left-open" ("openElements",
           "innermost"), "empty"
)",
    {{"-o", true}, {"--json", false}},
    0,
    1,
    RunDump,
};

}  // namespace kestrune::cli
