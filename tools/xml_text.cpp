#include "tools/xml_text.h"

#include <algorithm>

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

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Valid UTF-8 is exactly the text that survives the round trip; the first
// difference is the first invalid byte.
OleString FromStrictUtf8(std::string_view utf8, std::size_t offset, const std::string& source) {
  OleString text = FromUtf8(utf8);
  const ByteString back = ToUtf8(text);
  if (back != utf8) {
    const auto bad = static_cast<std::size_t>(
        std::mismatch(utf8.begin(), utf8.end(), back.begin(), back.end()).first - utf8.begin());
    ThrowInvalid(source, "not valid UTF-8 (byte " + std::to_string(offset + bad) + ")");
  }
  return text;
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
