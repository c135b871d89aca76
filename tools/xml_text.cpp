#include "tools/xml_text.h"

#include <cstdint>
#include <cstring>

#include "engine/utf8.h"
#include "tools/exit_status.h"
#include "tools/file_input.h"

namespace kestrune::cli {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

[[noreturn]] void ThrowInvalid(const std::string& source, const std::string& problem) {
  throw CliError(ExitCode::kConversion, source + ": " + problem);
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The offset of the first byte that does not begin a well-formed UTF-8
// sequence (no overlong form, no surrogate, nothing above U+10FFFF), or
// npos; ASCII, most of any XML text, is passed over eight bytes at a time.
std::size_t FirstInvalidUtf8(std::string_view utf8) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t size = utf8.size();
  std::size_t i = 0;
  while (i < size) {
    if (i + 8 <= size) {
      std::uint64_t block;
      std::memcpy(&block, bytes + i, sizeof block);
      if ((block & 0x8080808080808080u) == 0) {
        i += 8;
        continue;
      }
    }
    const unsigned char b = bytes[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      return i;
    }
    if (size - i < length || bytes[i + 1] < low || bytes[i + 1] > high) return i;
    for (std::size_t k = 2; k < length; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return i;
    }
    i += length;
  }
  return std::string_view::npos;
}

OleString FromStrictUtf8(std::string_view utf8, std::size_t offset, const std::string& source) {
  const std::size_t bad = FirstInvalidUtf8(utf8);
  if (bad != std::string_view::npos)
    ThrowInvalid(source, "not valid UTF-8 (byte " + std::to_string(offset + bad) + ")");
  return FromUtf8(utf8);
}

OleString FromStrictUtf16(std::string_view bytes, bool bigEndian, const std::string& source) {
  if (bytes.size() % 2 != 0) ThrowInvalid(source, "UTF-16 text with an odd number of bytes");
  OleString text(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    text[i] = static_cast<OLECHAR>(bigEndian ? (first << 8) | second : (second << 8) | first);
  }
  if (FromUtf8(ToUtf8(text)) != text) ThrowInvalid(source, "not valid UTF-16 (an unpaired surrogate)");
  return text;
}

}  // namespace

OleString DecodeXmlText(std::string_view bytes, const std::string& source) {
  OleString text;
  if (StartsWith(bytes, kUtf8Bom)) {
    text = FromStrictUtf8(bytes.substr(kUtf8Bom.size()), kUtf8Bom.size(), source);
  } else if (StartsWith(bytes, kUtf16LeBom)) {
    text = FromStrictUtf16(bytes.substr(kUtf16LeBom.size()), false, source);
  } else if (StartsWith(bytes, kUtf16BeBom)) {
    text = FromStrictUtf16(bytes.substr(kUtf16BeBom.size()), true, source);
  } else {
    text = FromStrictUtf8(bytes, 0, source);
  }
  if (text.find(u'\0') != OleString::npos) {
    ThrowInvalid(source, "the text holds a NUL character (UTF-16 text needs a byte order mark)");
  }
  return text;
}

OleString XmlFromArgument(const std::string& argument) {
  if (StartsWith(argument, "@")) {
    const std::string path = argument.substr(1);
    return DecodeXmlText(ReadWholeInput(path), DisplayName(path));
  }
  return DecodeXmlText(argument, XmlArgumentName(argument));
}

std::string XmlArgumentName(const std::string& argument) {
  return StartsWith(argument, "@") ? DisplayName(argument.substr(1)) : "XML argument";
}

}  // namespace kestrune::cli
