#include "platform/xml_load_guard.h"

#include <algorithm>
#include <string_view>

namespace kestrune::platform {
namespace {

constexpr std::size_t kNone = OleStringView::npos;

bool IsHighSurrogate(OLECHAR c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(OLECHAR c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The length of text up to its first NUL, in blocks of kBlock units where it
// can (a loop of fixed length, which the compiler vectorises).
constexpr std::size_t kBlock = 32;
std::size_t LengthToNul(OleStringView text) {
  std::size_t i = 0;
  for (; i + kBlock <= text.size(); i += kBlock) {
    unsigned zero = 0;
    for (std::size_t k = 0; k < kBlock; ++k) zero |= text[i + k] == 0;
    if (zero != 0) break;
  }
  const std::size_t nul = text.find(OLECHAR(0), i);
  return nul == kNone ? text.size() : nul;
}

// True if text holds the ASCII literal at position at.
bool HasAt(OleStringView text, std::size_t at, std::string_view literal) {
  if (text.size() - at < literal.size()) return false;
  for (std::size_t i = 0; i < literal.size(); ++i) {
    if (text[at + i] != static_cast<OLECHAR>(literal[i])) return false;
  }
  return true;
}

// The position just after the first end literal at or after from, or kNone.
std::size_t SkipPast(OleStringView text, std::size_t from, std::string_view end) {
  for (std::size_t i = text.find(static_cast<OLECHAR>(end[0]), from); i != kNone;
       i = text.find(static_cast<OLECHAR>(end[0]), i + 1)) {
    if (HasAt(text, i, end)) return i + end.size();
  }
  return kNone;
}

// The start tag whose name begins at from: the position of the ">" that
// closes it (a ">" inside a quoted attribute value does not close it), or
// kNone, and how many attributes it holds (an "=" outside a value each).
struct StartTag {
  std::size_t end;
  int attributes;
};
StartTag ScanStartTag(OleStringView text, std::size_t from) {
  int attributes = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const OLECHAR c = text[i];
    if (c == '>') return {i, attributes};
    if (c == '=') ++attributes;
    if (c == '"' || c == '\'') {
      i = text.find(c, i + 1);
      if (i == kNone) break;
    }
  }
  return {kNone, attributes};
}

}  // namespace

std::optional<OleStringView> GuardedXmlText(OleStringView text, std::size_t* elements) {
  text = text.substr(0, LengthToNul(text));
  int depth = 0;
  std::size_t starts = 0;
  for (std::size_t i = text.find(OLECHAR('<')); i != kNone; i = text.find(OLECHAR('<'), i)) {
    switch (i + 1 < text.size() ? text[i + 1] : OLECHAR(0)) {
      case '!':
        if (HasAt(text, i, "<!--")) {
          i = SkipPast(text, i + 4, "-->");
        } else if (HasAt(text, i, "<![CDATA[")) {
          i = SkipPast(text, i + 9, "]]>");
        } else {
          return std::nullopt;
        }
        break;
      case '?':
        i = SkipPast(text, i + 2, "?>");
        break;
      case '/':
        --depth;
        i = text.find(OLECHAR('>'), i + 2);
        break;
      default: {
        const StartTag tag = ScanStartTag(text, i + 1);
        if (++depth > kMaxElementDepth || tag.attributes > kMaxAttributes) return std::nullopt;
        ++starts;
        i = tag.end;
        if (i != kNone && text[i - 1] == '/') --depth;
        break;
      }
    }
  }
  if (elements != nullptr) *elements = starts;
  return text;
}

void ReplaceUnpairedSurrogates(OLECHAR* text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (IsHighSurrogate(text[i]) && i + 1 < size && IsLowSurrogate(text[i + 1])) {
      ++i;
    } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
      text[i] = static_cast<OLECHAR>(0xFFFD);
    }
  }
}

}  // namespace kestrune::platform
