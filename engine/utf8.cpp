#include "engine/utf8.h"

#include <cstdint>

namespace kestrune {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void PutUtf8(char32_t cp, ByteString& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void PutUtf16(char32_t cp, OleString& out) {
  if (cp < 0x10000) {
    out.push_back(static_cast<OLECHAR>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<OLECHAR>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<OLECHAR>(0xDC00 + (cp & 0x3FF)));
  }
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

void AppendUtf8(OleStringView text, ByteString& out) {
  const std::size_t size = text.size();
  out.reserve(out.size() + size);
  for (std::size_t i = 0; i < size; ++i) {
    char32_t u = static_cast<char16_t>(text[i]);
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
      continue;
    }
    if (IsHighSurrogate(u) && i + 1 < size && IsLowSurrogate(static_cast<char16_t>(text[i + 1]))) {
      const char32_t low = static_cast<char16_t>(text[++i]);
      u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
    } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
      u = kReplacement;
    }
    PutUtf8(u, out);
  }
}

ByteString ToUtf8(OleStringView text) {
  ByteString out;
  AppendUtf8(text, out);
  return out;
}

void AppendUtf16(std::string_view utf8, OleString& out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t size = utf8.size();
  out.reserve(out.size() + size);
  std::size_t i = 0;
  while (i < size) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      out.push_back(static_cast<OLECHAR>(lead));
      ++i;
      continue;
    }
    // Sequence length and the allowed range of the second byte (which
    // excludes overlong forms, surrogates and values above U+10FFFF).
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      cp = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      PutUtf16(kReplacement, out);
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool complete = true;
    for (int k = 1; k < length; ++k, ++j) {
      const bool inRange = j < size && (k == 1 ? bytes[j] >= low && bytes[j] <= high : IsContinuation(bytes[j]));
      if (!inRange) {
        complete = false;
        break;
      }
      cp = (cp << 6) | (bytes[j] & 0x3F);
    }
    // An incomplete sequence is one maximal invalid subsequence: one U+FFFD
    // for the bytes taken so far, then scanning resumes at the byte that broke it.
    PutUtf16(complete ? cp : kReplacement, out);
    i = j;
  }
}

OleString FromUtf8(std::string_view utf8) {
  OleString out;
  AppendUtf16(utf8, out);
  return out;
}

}  // namespace kestrune
