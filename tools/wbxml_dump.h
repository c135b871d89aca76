// A protocol analyser's view of a WBXML stream: one line per item, read the
// way the decoder reads it.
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

// Calls writeLine for each line (without its line break): the offset, the
// raw bytes (the first 8, then ".."), and the meaning, indented by depth.
// A truncated or oversized OPAQUE ends the listing, as it ends the decoder
// (and the StreamEnd is empty).
StreamEnd DumpWbxml(std::string_view stream, const std::function<void(std::string_view)>& writeLine);

// What DumpWbxml returns, without the listing: a walk over the tokens.
StreamEnd OpenElementsAtEnd(std::string_view stream);

}  // namespace kestrune::cli
