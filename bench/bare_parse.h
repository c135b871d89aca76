// One bare parse of a text by the target's own parser, the reference of the
// small-call table: on Linux libxml2's xmlReadMemory with a fresh context
// and xmlFreeDoc; on Windows loadXML into one DOMDocument30 kept from call
// to call.
#pragma once

#include <memory>

#include "platform/ole_string.h"

namespace kestrune::bench {

class BareParser {
 public:
  // Ready to parse text; throws std::runtime_error when it cannot be.
  explicit BareParser(OleStringView text);
  ~BareParser();
  BareParser(const BareParser&) = delete;
  BareParser& operator=(const BareParser&) = delete;

  // One parse; false when the text did not load.
  bool Parse();

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace kestrune::bench
