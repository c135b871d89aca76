// A protocol analyser's view of a WBXML stream: one item per token, read the
// way the decoder reads it, as text lines or as JSON for scripts.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kestrune::cli {

// Elements that the stream leaves open at its end.
struct StreamEnd {
  std::size_t openElements = 0;
  std::string innermost;
};

struct DumpItem {
  std::size_t offset = 0;
  std::string_view bytes;       // the stream's bytes of the item
  std::size_t contentSize = 0;  // of those, the OPAQUE content at their end
  std::size_t depth = 0;        // elements open around it
  std::string meaning;          // what the listing says of it
  std::string json;             // its JSON members from "kind" on, when asked for
};

// Calls visit for each item, with its JSON members when json is set. A
// truncated or oversized OPAQUE ends the listing, as it ends the decoder
// (and the StreamEnd is empty).
StreamEnd WalkWbxml(std::string_view stream, bool json, const std::function<void(const DumpItem&)>& visit);

// The listing's line of an item (without its line break): the offset, the
// raw bytes (the first 8, then ".."), and the meaning, indented by depth.
std::string DumpLine(const DumpItem& item);

// WalkWbxml with each item's DumpLine.
StreamEnd DumpWbxml(std::string_view stream, const std::function<void(std::string_view)>& writeLine);

// The item as one JSON object: "offset", "size", "depth", "bytes" (hex, an
// OPAQUE's content left out), "kind" and what that kind has.
std::string DumpJson(const DumpItem& item);

// What DumpWbxml returns, without the listing: a walk over the tokens.
StreamEnd OpenElementsAtEnd(std::string_view stream);

}  // namespace kestrune::cli
