#include "engine/utf8.h"

#include <cstdint>
#include <cstring>

namespace kestrune {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// ASCII is widened in blocks of two 64-bit words.
constexpr std::size_t kWord = sizeof(std::uint64_t);
constexpr std::size_t kAsciiBlock = 2 * kWord;

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Writes the kAsciiBlock bytes at in as as many units to out if they are
// all ASCII; false otherwise. Works on local copies, so that the compiler
// need not assume that in and out overlap.
bool WidenAsciiBlock(const unsigned char* in, OLECHAR* out) {
  std::uint64_t words[2];
  std::memcpy(words, in, sizeof(words));
  if (((words[0] | words[1]) & 0x8080808080808080ull) != 0) return false;
  unsigned char narrow[kAsciiBlock];
  std::memcpy(narrow, words, sizeof(narrow));
  OLECHAR wide[kAsciiBlock];
  for (std::size_t k = 0; k < kAsciiBlock; ++k) wide[k] = static_cast<OLECHAR>(narrow[k]);
  std::memcpy(out, wide, sizeof(wide));
  return true;
}

char* PutUtf8(char32_t cp, char* out) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

OLECHAR* PutUtf16(char32_t cp, OLECHAR* out) {
  if (cp < 0x10000) {
    *out++ = static_cast<OLECHAR>(cp);
  } else {
    cp -= 0x10000;
    *out++ = static_cast<OLECHAR>(0xD800 + (cp >> 10));
    *out++ = static_cast<OLECHAR>(0xDC00 + (cp & 0x3FF));
  }
  return out;
}

}  // namespace

std::size_t Utf8Length(OleStringView text) {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t u = static_cast<char16_t>(text[i]);
    if (u < 0x80) {
      bytes += 1;
    } else if (u < 0x800) {
      bytes += 2;
    } else if (StartsSurrogatePair(text, i)) {
      bytes += 4;
      ++i;
    } else {
      bytes += 3;
    }
  }
  return bytes;
}

void ConvertUtf16ToUtf8(OleStringView text, char* out) {
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size; ++i) {
    char32_t u = static_cast<char16_t>(text[i]);
    if (u < 0x80) {
      *out++ = static_cast<char>(u);
      continue;
    }
    if (StartsSurrogatePair(text, i)) {
      const char32_t low = static_cast<char16_t>(text[++i]);
      u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
    } else if (IsSurrogate(u)) {
      u = kReplacement;
    }
    out = PutUtf8(u, out);
  }
}

void AppendUtf8(OleStringView text, ByteString& out) {
  const std::size_t old = out.size();
  out.resize(old + Utf8Length(text));
  ConvertUtf16ToUtf8(text, &out[old]);
}

ByteString ToUtf8(OleStringView text) {
  ByteString out;
  AppendUtf8(text, out);
  return out;
}

std::size_t ConvertUtf8ToUtf16(std::string_view utf8, OLECHAR* out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t size = utf8.size();
  OLECHAR* const begin = out;
  std::size_t i = 0;
  while (i < size) {
    while (i + kAsciiBlock <= size && WidenAsciiBlock(bytes + i, out)) {
      out += kAsciiBlock;
      i += kAsciiBlock;
    }
    if (i == size) break;
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      *out++ = static_cast<OLECHAR>(lead);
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
      out = PutUtf16(kReplacement, out);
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
    out = PutUtf16(complete ? cp : kReplacement, out);
    i = j;
  }
  return static_cast<std::size_t>(out - begin);
}

void AppendUtf16(std::string_view utf8, OleString& out) {
  const std::size_t old = out.size();
  out.resize(old + utf8.size());
  out.resize(old + ConvertUtf8ToUtf16(utf8, &out[old]));
}

OleString FromUtf8(std::string_view utf8) {
  OleString out;
  AppendUtf16(utf8, out);
  return out;
}

}  // namespace kestrune
