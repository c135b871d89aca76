// UTF-16 <-> UTF-8, the same on every target: an unpaired surrogate, or a
// maximal invalid UTF-8 subsequence, becomes U+FFFD.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/automation_holders.h"
#include "platform/ole_string.h"

namespace kestrune {

constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// True when text[i] and text[i + 1] form a surrogate pair.
inline bool StartsSurrogatePair(OleStringView text, std::size_t i) {
  return IsHighSurrogate(static_cast<char16_t>(text[i])) && i + 1 < text.size() &&
         IsLowSurrogate(static_cast<char16_t>(text[i + 1]));
}

void AppendUtf8(OleStringView text, ByteString& out);
ByteString ToUtf8(OleStringView text);

// How far one bounded conversion came: units of text read, bytes written.
struct Utf8Progress {
  std::size_t read;
  std::size_t written;
};
// Writes the UTF-8 form of text's code points to out, as many whole ones as
// room bytes hold (a surrogate pair is read whole or not at all). Reads all
// of text when room holds three bytes per unit.
Utf8Progress ConvertUtf16ToUtf8(OleStringView text, char* out, std::size_t room);

void AppendUtf16(std::string_view utf8, OleString& out);
OleString FromUtf8(std::string_view utf8);

// Writes the UTF-16 form of utf8 to out, which has room for utf8.size()
// units (never more are needed); returns the number of units written. Given
// replaced, sets it when an invalid subsequence became U+FFFD.
std::size_t ConvertUtf8ToUtf16(std::string_view utf8, OLECHAR* out, bool* replaced = nullptr);

// A new BSTR holding utf8 in UTF-16, converted as ConvertUtf8ToUtf16 does;
// throws CAtlException(E_OUTOFMEMORY).
UniqueBstr AllocateUtf16(std::string_view utf8, bool* replaced = nullptr);

// True when utf8 holds no invalid subsequence, so that converting it
// replaces nothing.
bool IsWellFormedUtf8(std::string_view utf8);

// utf8's length without a sequence at its end that bytes after it could
// complete: converting that part and then the rest with what follows gives
// what converting the whole text at once gives.
std::size_t WholeUtf8Prefix(std::string_view utf8);

}  // namespace kestrune
