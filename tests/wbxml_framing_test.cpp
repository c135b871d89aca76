#include "engine/wbxml_framing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kestrune::wbxml {
namespace {

TEST(WbxmlFraming, HeaderIsFiveFixedBytes) {
  EXPECT_EQ(ByteString(reinterpret_cast<const char*>(kHeader), kHeaderSize),
            ByteString("\x02\x81\x0F\x6A\x00", 5));
}

TEST(WbxmlFraming, MultiByteIntegerUsesFewestBytes) {
  struct Case {
    std::int32_t value;
    ByteString bytes;
  };
  const Case cases[] = {
      {0, ByteString("\x00", 1)},
      {5, "\x05"},
      {127, "\x7F"},
      {128, ByteString("\x81\x00", 2)},
      {300, "\x82\x2C"},
      {(1 << 14) - 1, "\xFF\x7F"},
      {1 << 14, ByteString("\x81\x80\x00", 3)},
      {INT32_MAX, "\x87\xFF\xFF\xFF\x7F"},
  };
  for (const Case& c : cases) EXPECT_EQ(AppendMbUInt32(c.value), c.bytes) << c.value;
}

}  // namespace
}  // namespace kestrune::wbxml
