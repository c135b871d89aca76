#include "engine/wbxml_framing.h"

namespace kestrune::wbxml {

ByteString AppendMbUInt32(std::int32_t value) {
  auto rest = static_cast<std::uint32_t>(value);
  char groups[5] = {};
  std::size_t count = 0;
  do {
    groups[count++] = static_cast<char>(rest & 0x7F);
    rest >>= 7;
  } while (rest > 0);
  ByteString out;
  out.reserve(count);
  for (std::size_t i = count - 1; i > 0; --i) out.push_back(static_cast<char>(groups[i] | 0x80));
  out.push_back(groups[0]);
  return out;
}

}  // namespace kestrune::wbxml
