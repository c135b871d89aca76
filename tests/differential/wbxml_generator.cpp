#include "tests/differential/wbxml_generator.h"

#include <algorithm>
#include <string_view>

#include "tests/differential/wine_limits.h"

namespace kestrune::differential {
namespace {

using namespace std::string_view_literals;

constexpr BYTE kEnd = 0x01;
constexpr BYTE kOpaque = 0xC3;
constexpr BYTE kVornal = 0x0B, kData = 0x0C, kId = 0x1A, kInstall = 0x1C, kProgress = 0x28, kResults = 0x2C,
               kStatus = 0x31, kTask = 0x35, kUnInstall = 0x39, kValue = 0x3C;

constexpr std::string_view kTextPieces[] = {
    "7"sv,
    "abc"sv,
    " "sv,
    "\t"sv,
    "\r\n"sv,
    "\n  "sv,
    "é"sv,
    "中文"sv,
    "😀"sv,
    "a<b&c>\"'"sv,
    "L"sv,
    "ÿ"sv,
    "\x00"sv,
    "a\x00"
    "b"sv,
    "\xFF"sv,
    "\xC3"sv,
    "\xED\xA0\x80"sv,
    "\xF4\x90\x80\x80"sv,
    "\xE4\xB8"sv,
    "\x01"sv,
    "\x0B"sv,
    "\x1F"sv,
    "\x7F"sv,
};
constexpr std::string_view kWriterTokens[] = {
    "\x03"
    "abc\x00"sv,
    "\x80"sv,
    "\x40"sv,
    "\xC0"sv,
    "\x83\x01"sv,
    "\x00"sv};
constexpr const char* kNumbers[] = {
    "50", " 50",   "-1",     "+7",  "0", "2147483647", "2147483648", "-2147483649", "99999999999", "abc",
    "",   "12abc", "\t\n 3", "007", "٣", "0x10",       "5 ",         " - 5",        "\xEF\xBC\x95"};

}  // namespace

ByteString WbxmlGenerator::Header() { return ByteString("\x02\x81\x0F\x6A\x00", 5); }

ByteString WbxmlGenerator::MbUInt32(std::uint32_t value) {
  ByteString groups;
  do {
    groups.insert(groups.begin(), static_cast<char>((value & 0x7F) | (groups.empty() ? 0 : 0x80)));
    value >>= 7;
  } while (value != 0);
  return groups;
}

ByteString WbxmlGenerator::Opaque(const ByteString& bytes) {
  return static_cast<char>(kOpaque) + MbUInt32(static_cast<std::uint32_t>(bytes.size())) + bytes;
}

ByteString WbxmlGenerator::Element(BYTE token, const ByteString& content) {
  if (content.empty()) return ByteString(1, static_cast<char>(token));
  return static_cast<char>(token | 0x40) + content + static_cast<char>(kEnd);
}

ByteString WbxmlGenerator::TextBytes() {
  ByteString text;
  const std::uint32_t pieces = m_random.Between(1, 4);
  for (std::uint32_t i = 0; i < pieces; ++i) {
    text += m_random.Pick(kTextPieces);
  }
  if (m_random.Chance(3)) text += ByteString(m_random.Between(300, 3000), 'x');
  return text;
}

ByteString WbxmlGenerator::NumberText() { return m_random.Pick(kNumbers); }

ByteString WbxmlGenerator::Payload(std::uint32_t size) {
  ByteString payload;
  payload.reserve(size);
  for (std::uint32_t i = 0; i < size; ++i)
    payload.push_back(static_cast<char>(m_random.Chance(20) ? 0 : m_random.Byte()));
  return payload;
}

BYTE WbxmlGenerator::Token() {
  if (m_random.Chance(90)) return static_cast<BYTE>(m_random.Between(0x05, 0x3D));
  return m_random.Pick({BYTE{0x00}, BYTE{0x3E}, BYTE{0x3F}, BYTE{0x03}, BYTE{0x04}});
}

ByteString WbxmlGenerator::Tree(int depth) {
  ByteString content;
  const std::uint32_t items = depth > 0 ? m_random.Between(0, 4) : 0;
  for (std::uint32_t i = 0; i < items; ++i) {
    const std::uint32_t kind = m_random.Below(10);
    if (kind < 5) {
      content += Tree(depth - 1);
    } else if (kind < 9) {
      content += Opaque(TextBytes());
    } else {
      content += Element(kData, Opaque(Payload(m_random.Between(0, 40))));
    }
  }
  BYTE token = Token();
  if (token == kData && !content.empty() && m_random.Chance(50)) content = Opaque(Payload(m_random.Between(1, 40)));
  if (m_random.Chance(3)) token |= 0x80;
  return Element(token, content);
}

ByteString WbxmlGenerator::TaskContent() {
  const auto id = [&] { return Element(kId, Opaque(NumberText())); };
  const auto progress = [&](BYTE holder) {
    ByteString value = Element(kValue, m_random.Chance(95) ? Opaque(NumberText()) : ByteString());
    ByteString results = Element(kResults, m_random.Chance(90) ? Element(kProgress, value) : Opaque("50"));
    return Element(holder, m_random.Chance(90) ? results : Element(kProgress, value));
  };
  const BYTE holder = m_random.Pick({kInstall, kInstall, kUnInstall, BYTE{0x06}, BYTE{0x00}});
  // One statement per draw: the order of operands is not fixed by the language.
  ByteString content;
  switch (m_random.Below(8)) {
    case 0:  // an Install without Results before one with it
      content = id();
      content += Element(holder, Element(kProgress, Opaque("1")));
      content += progress(holder);
      break;
    case 1:  // two IDs before the holder
      content = id();
      content += id();
      content += progress(holder);
      break;
    case 2:  // the holder before the ID
      content = progress(holder);
      content += id();
      break;
    case 3:  // a text first
      content = Opaque(m_random.Pick({"x", " ", "\n"}));
      content += id();
      content += progress(holder);
      break;
    case 4:  // no ID
      content = progress(holder);
      break;
    case 5:  // no holder
      content = id();
      break;
    default: content = id(); content += progress(holder);
  }
  if (m_random.Chance(25)) {
    content += Element(kData, Opaque(Payload(m_random.Chance(95) ? m_random.Between(0, 300)
                                                                 : m_random.Between(1000, kLargestPayload))));
  }
  if (m_random.Chance(20)) content += Tree(2);
  return content;
}

ByteString WbxmlGenerator::Reply() {
  ByteString status;
  switch (m_random.Below(6)) {
    case 0:  // a Status without Task before one with it
      status = Element(kStatus, Element(kId, Opaque("9"))) + Element(kStatus, Element(kTask, TaskContent()));
      break;
    case 1: {  // two Tasks in one Status
      const ByteString first = Element(kTask, TaskContent());
      status = Element(kStatus, first + Element(kTask, TaskContent()));
      break;
    }
    case 2:  // an empty Task first
      status = Element(kStatus, Element(kTask, ByteString()) + Element(kTask, TaskContent()));
      break;
    default: status = Element(kStatus, Element(kTask, TaskContent()));
  }
  if (m_random.Chance(15)) status = Tree(2) + status;
  const BYTE root = m_random.Chance(92) ? kVornal : Token();
  return Header() + Element(root, status);
}

ByteString WbxmlGenerator::Break(ByteString stream) {
  const std::size_t at = stream.empty() ? 0 : m_random.Below(static_cast<std::uint32_t>(stream.size()));
  switch (m_random.Below(9)) {
    case 0:  // cut short
      stream.resize(at);
      return stream;
    case 1:  // an OPAQUE that runs past the end
      return stream + static_cast<char>(kOpaque) + MbUInt32(m_random.Between(1, 100000));
    case 2:  // a length of five bytes
      return stream.insert(at, "\xC3\x8F\xFF\xFF\xFF\x7F");
    case 3:  // ENDs with nothing open
      return stream + ByteString(m_random.Between(1, 4), static_cast<char>(kEnd));
    case 4:  // a 0x02 that passes over four bytes
      return stream.insert(at, 1, '\x02');
    case 5:  // elements left open
      return stream.substr(0, stream.size() - std::min<std::size_t>(stream.size(), m_random.Between(1, 3)));
    case 6:  // a random byte
      stream[at] = static_cast<char>(m_random.Byte());
      return stream;
    case 7:  // no header
      return stream.size() > 5 ? stream.substr(5) : stream;
    default:  // global tokens of a general writer
      return stream.insert(at, m_random.Pick(kWriterTokens));
  }
}

}  // namespace kestrune::differential
