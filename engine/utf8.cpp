#include "engine/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace kestrune {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// ASCII is widened in blocks of two 64-bit words.
constexpr std::size_t kWord = sizeof(std::uint64_t);
constexpr std::size_t kAsciiBlock = 2 * kWord;

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// What a lead byte begins: the sequence's length (0 for a byte that leads
// none), the lead's bits of the code point, and the allowed range of the
// second byte (which excludes overlong forms, surrogates and values above
// U+10FFFF).
struct Sequence {
  int length = 0;
  char32_t bits = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;

  // Whether b may stand at position k (1 to length - 1) of the sequence.
  bool Fits(int k, unsigned char b) const { return k == 1 ? b >= low && b <= high : IsContinuation(b); }
};

Sequence SequenceOf(unsigned char lead) {
  Sequence sequence;
  if (lead >= 0xC2 && lead <= 0xDF) {
    sequence.length = 2;
    sequence.bits = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    sequence.length = 3;
    sequence.bits = lead & 0x0F;
    if (lead == 0xE0) sequence.low = 0xA0;
    if (lead == 0xED) sequence.high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    sequence.length = 4;
    sequence.bits = lead & 0x07;
    if (lead == 0xF0) sequence.low = 0x90;
    if (lead == 0xF4) sequence.high = 0x8F;
  }
  return sequence;
}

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

// UTF-16 is narrowed to ASCII in blocks of 16 units.
constexpr std::size_t kNarrowBlock = 16;
constexpr std::size_t kMaxUtf8Size = 4;

// Writes the kNarrowBlock units at in as as many bytes to out if they are
// all ASCII; false, with nothing written, otherwise.
bool NarrowAsciiBlock(const OLECHAR* in, char* out) {
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + kNarrowBlock / 2));
  const __m128i above = _mm_and_si128(_mm_or_si128(first, second), _mm_set1_epi16(static_cast<short>(0xFF80)));
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(above, _mm_setzero_si128())) != 0xFFFF) return false;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(first, second));
  return true;
#else
  std::uint16_t units[kNarrowBlock];
  std::memcpy(units, in, sizeof(units));
  unsigned above = 0;
  for (const std::uint16_t unit : units) above |= unit & 0xFF80u;
  if (above != 0) return false;
  char narrow[kNarrowBlock];
  for (std::size_t k = 0; k < kNarrowBlock; ++k) narrow[k] = static_cast<char>(units[k]);
  std::memcpy(out, narrow, sizeof(narrow));
  return true;
#endif
}

std::size_t Utf8Size(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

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

Utf8Progress ConvertUtf16ToUtf8(OleStringView text, char* out, std::size_t room) {
  const std::size_t size = text.size();
  std::size_t i = 0;
  std::size_t o = 0;
  while (i < size) {
    while (size - i >= kNarrowBlock && room - o >= kNarrowBlock && NarrowAsciiBlock(text.data() + i, out + o)) {
      i += kNarrowBlock;
      o += kNarrowBlock;
    }
    // One block's worth one code point at a time, then the fast path again.
    for (const std::size_t stop = std::min(size, i + kNarrowBlock); i < stop;) {
      char32_t u = static_cast<char16_t>(text[i]);
      std::size_t units = 1;
      if (StartsSurrogatePair(text, i)) {
        u = 0x10000 + ((u - 0xD800) << 10) + (static_cast<char16_t>(text[i + 1]) - 0xDC00);
        units = 2;
      } else if (IsSurrogate(u)) {
        u = kReplacement;
      }
      if (room - o < Utf8Size(u)) return {i, o};
      o = static_cast<std::size_t>(PutUtf8(u, out + o) - out);
      i += units;
    }
  }
  return {i, o};
}

// Every unit gives at least one byte: room for one each, then more for what
// is left, at half a byte more per unit each time.
void AppendUtf8(OleStringView text, ByteString& out) {
  std::size_t end = out.size();
  out.resize(end + text.size());
  for (;;) {
    const Utf8Progress done = ConvertUtf16ToUtf8(text, &out[0] + end, out.size() - end);
    end += done.written;
    text.remove_prefix(done.read);
    if (text.empty()) break;
    out.resize(end + text.size() + text.size() / 2 + kMaxUtf8Size);
  }
  out.resize(end);
}

ByteString ToUtf8(OleStringView text) {
  ByteString out;
  AppendUtf8(text, out);
  return out;
}

std::size_t ConvertUtf8ToUtf16(std::string_view utf8, OLECHAR* out, bool* replaced) {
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
    const Sequence sequence = SequenceOf(lead);
    if (sequence.length == 0) {
      if (replaced != nullptr) *replaced = true;
      out = PutUtf16(kReplacement, out);
      ++i;
      continue;
    }
    char32_t cp = sequence.bits;
    std::size_t j = i + 1;
    bool complete = true;
    for (int k = 1; k < sequence.length; ++k, ++j) {
      if (j >= size || !sequence.Fits(k, bytes[j])) {
        complete = false;
        break;
      }
      cp = (cp << 6) | (bytes[j] & 0x3F);
    }
    // An incomplete sequence is one maximal invalid subsequence: one U+FFFD
    // for the bytes taken so far, then scanning resumes at the byte that broke it.
    if (!complete && replaced != nullptr) *replaced = true;
    out = PutUtf16(complete ? cp : kReplacement, out);
    i = j;
  }
  return static_cast<std::size_t>(out - begin);
}

bool IsWellFormedUtf8(std::string_view utf8) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t size = utf8.size();
  std::size_t i = 0;
  while (i < size) {
    if (bytes[i] < 0x80) {
      ++i;
      continue;
    }
    const Sequence sequence = SequenceOf(bytes[i]);
    if (sequence.length == 0 || size - i < static_cast<std::size_t>(sequence.length)) return false;
    for (int k = 1; k < sequence.length; ++k) {
      if (!sequence.Fits(k, bytes[i + static_cast<std::size_t>(k)])) return false;
    }
    i += static_cast<std::size_t>(sequence.length);
  }
  return true;
}

std::size_t WholeUtf8Prefix(std::string_view utf8) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t size = utf8.size();
  // The last lead byte, if one of the last three bytes is one.
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const unsigned char b = bytes[size - back];
    if (IsContinuation(b)) continue;
    const Sequence sequence = SequenceOf(b);
    if (sequence.length <= static_cast<int>(back)) return size;
    for (std::size_t k = 1; k < back; ++k) {
      if (!sequence.Fits(static_cast<int>(k), bytes[size - back + k])) return size;
    }
    return size - back;
  }
  return size;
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

UniqueBstr AllocateUtf16(std::string_view utf8, bool* replaced) {
  const auto room = static_cast<UINT>(utf8.size());
  if (room != utf8.size()) ThrowOutOfMemory();
  UniqueBstr text(SysAllocStringLen(nullptr, room));
  if (text.Get() == nullptr) ThrowOutOfMemory();
  const std::size_t written = ConvertUtf8ToUtf16(utf8, text.Get(), replaced);
  // Only text beyond ASCII is shorter in UTF-16 than in UTF-8.
  if (written < room) text = UniqueBstr::Copy(OleStringView(text.Get(), written));
  return text;
}

}  // namespace kestrune
