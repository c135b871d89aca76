// WBXML streams for the generated cases: dialect trees, status replies with
// the element paths varied, Data payloads, text bytes of every kind (zero
// bytes and invalid UTF-8 included), and streams broken on purpose.
#pragma once

#include "platform/automation.h"
#include "platform/ole_string.h"
#include "tests/differential/portable_random.h"

namespace kestrune::differential {

class WbxmlGenerator {
 public:
  explicit WbxmlGenerator(PortableRandom& random) : m_random(random) {}

  static ByteString Header();
  static ByteString MbUInt32(std::uint32_t value);
  static ByteString Opaque(const ByteString& bytes);
  // The token with content and END, or alone when content is empty.
  static ByteString Element(BYTE token, const ByteString& content);

  // Bytes of a text: UTF-8 in all its forms, now and then a zero byte,
  // invalid UTF-8, characters to escape, control characters.
  ByteString TextBytes();
  // A number as a device may write it.
  ByteString NumberText();
  // Raw payload bytes, zeros included.
  ByteString Payload(std::uint32_t size);
  // A tree of dialect elements and texts, depth levels at most.
  ByteString Tree(int depth);
  // A status reply: Vornal/Status/Task with ID and */Results/Progress/Value,
  // the paths varied (repeated names, missing steps, order), maybe a payload.
  ByteString Reply();
  // The stream broken in one of several ways.
  ByteString Break(ByteString stream);

 private:
  BYTE Token();
  ByteString TaskContent();

  PortableRandom& m_random;
};

}  // namespace kestrune::differential
