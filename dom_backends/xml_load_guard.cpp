#include "dom_backends/xml_load_guard.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/utf8.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace kestrune::dom_backend {
namespace {

constexpr std::size_t kNone = OleStringView::npos;

// The first position at or after from that holds unit, or kNone; eight
// units are compared at once where SSE2 is there, which markup, a '<' every
// dozen units or so, needs for its few units between tags.
std::size_t FindUnit(OleStringView text, std::size_t from, OLECHAR unit) {
#if defined(__SSE2__) || defined(_M_X64)
  constexpr std::size_t kUnits = sizeof(__m128i) / sizeof(OLECHAR);
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
  for (; from < text.size() && text.size() - from >= kUnits; from += kUnits) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, wanted)));
    if (found != 0) return from + static_cast<std::size_t>(__builtin_ctz(found)) / sizeof(OLECHAR);
  }
#endif
  return text.find(unit, from);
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

// True if name is the ASCII literal.
bool Is(OleStringView name, std::string_view literal) {
  return name.size() == literal.size() && HasAt(name, 0, literal);
}

// True if an attribute value as written (quotes excluded) reads as the ASCII
// literal once its character and entity references are replaced.
bool ValueIs(OleStringView value, std::string_view literal) {
  std::size_t k = 0;
  for (std::size_t i = 0; i < value.size(); ++i, ++k) {
    std::uint32_t c = value[i];
    if (c == '&') {
      const std::size_t end = value.find(OLECHAR(';'), i);
      if (end == kNone) return false;
      const OleStringView reference = value.substr(i + 1, end - i - 1);
      i = end;
      if (Is(reference, "lt")) {
        c = '<';
      } else if (Is(reference, "gt")) {
        c = '>';
      } else if (Is(reference, "amp")) {
        c = '&';
      } else if (Is(reference, "quot")) {
        c = '"';
      } else if (Is(reference, "apos")) {
        c = '\'';
      } else if (reference.size() > 1 && reference[0] == '#') {
        const bool hex = reference[1] == 'x';
        c = 0;
        for (std::size_t d = hex ? 2 : 1; d < reference.size() && c <= 0x7F; ++d) {
          const OLECHAR digit = reference[d];
          if (digit >= '0' && digit <= '9') {
            c = c * (hex ? 16 : 10) + (digit - '0');
          } else if (hex && (digit | 0x20) >= 'a' && (digit | 0x20) <= 'f') {
            c = c * 16 + ((digit | 0x20) - 'a' + 10);
          } else {
            return false;
          }
        }
      } else {
        return false;
      }
    }
    if (k == literal.size() || c != static_cast<unsigned char>(literal[k])) return false;
  }
  return k == literal.size();
}

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// A character that may go on a name but not begin one.
bool OnlyContinuesNames(OLECHAR c) {
  return c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || c == 0x203F ||
         c == 0x2040;
}

// A name in a start tag split at its colon: prefix and local part, or no
// prefix. Nothing when the parser would not read it as a qualified name (a
// colon at either end or a second one, or a local part that cannot begin a
// name).
struct QualifiedName {
  OleStringView prefix;
  OleStringView local;
};
std::optional<QualifiedName> SplitName(OleStringView name) {
  const std::size_t colon = name.find(OLECHAR(':'));
  if (colon == kNone) return QualifiedName{{}, name};
  if (colon == 0 || colon + 1 == name.size() || name.find(OLECHAR(':'), colon + 1) != kNone ||
      OnlyContinuesNames(name[colon + 1])) {
    return std::nullopt;
  }
  return QualifiedName{name.substr(0, colon), name.substr(colon + 1)};
}

// The characters below 64 that end a name in a start tag: white space, "=",
// "/", ">" and quotes.
constexpr std::uint64_t Bits(std::initializer_list<int> characters) {
  std::uint64_t bits = 0;
  for (const int c : characters) bits |= std::uint64_t(1) << c;
  return bits;
}
constexpr std::uint64_t kEndsName = Bits({' ', '\t', '\n', '\r', '=', '/', '>', '"', '\''});
bool IsIn(std::uint64_t set, OLECHAR c) { return c < 64 && ((set >> c) & 1) != 0; }

// The start tag whose name begins at from: the position of the ">" that
// closes it (a ">" inside a quoted attribute value does not close it), or
// kNone, how many attributes it holds (an "=" outside a value each), and
// whether visit refused one of its names. visit(name, hasColon, value,
// isAttribute) sees the element's name, then each attribute's name with its
// value as written; it returns false to refuse. With kNotesExcess, the name
// of the attribute past kMaxAttributes goes into excess. StartTag stays two
// words, which the load's scan gets back in registers (a third made the
// encoder 8 % slower).
struct StartTag {
  std::size_t end;
  int attributes;
  bool refused;
};
template <bool kNotesExcess, typename Visit>
StartTag ScanStartTag(OleStringView text, std::size_t from, Visit&& visit, OleStringView& excess) {
  int attributes = 0;
  OleStringView attribute;
  bool attributeHasColon = false;
  bool inElementName = true;
  for (std::size_t i = from; i < text.size(); ++i) {
    if (!IsIn(kEndsName, text[i])) {
      const std::size_t start = i;
      bool hasColon = false;
      for (; i < text.size() && !IsIn(kEndsName, text[i]); ++i) hasColon |= text[i] == ':';
      const OleStringView name = text.substr(start, i - start);
      if (!inElementName) {
        attribute = name;
        attributeHasColon = hasColon;
      } else if (!visit(name, hasColon, OleStringView(), false)) {
        return {i, attributes, true};
      }
      if (i == text.size()) break;
    }
    inElementName = false;
    const OLECHAR c = text[i];
    if (c == '>') return {i, attributes, false};
    if (c == '=') {
      ++attributes;
      if constexpr (kNotesExcess) {
        if (attributes == kMaxAttributes + 1) excess = attribute;
      }
    }
    if (c == '"' || c == '\'') {
      const std::size_t close = text.find(c, i + 1);
      if (close == kNone) break;
      if (!attribute.empty() && !visit(attribute, attributeHasColon, text.substr(i + 1, close - i - 1), true)) {
        return {close, attributes, true};
      }
      attribute = OleStringView();
      i = close;
    }
  }
  return {kNone, attributes, false};
}

// The namespace names that the parser lets no element declare as the
// default namespace, nor bind to a prefix other than "xml".
bool IsReservedNamespace(OleStringView value) {
  return ValueIs(value, kXmlNamespace) || ValueIs(value, kXmlnsNamespace);
}

// Whether the parser lets an element bind prefix to the namespace value.
bool MayDeclare(OleStringView prefix, OleStringView value) {
  if (Is(prefix, "xml")) return ValueIs(value, kXmlNamespace);
  return !Is(prefix, "xmlns") && !value.empty() && !IsReservedNamespace(value);
}

// A refusal found in a start tag: why, and the name at fault; and the name
// of the attribute past kMaxAttributes.
struct TagRefusal {
  GuardRefusal reason = GuardRefusal::kBadName;
  OleStringView name;
  OleStringView excess;
};

// The start tag whose name begins at from, at depth, as ScanStartTag gives
// it, refused also when one of its names is not a qualified name, when it
// declares a namespace the parser does not allow, or when a name has a
// prefix that neither it nor an enclosing element declares (refusal says
// which). Its declarations go into scope; observer, when there is one, sees
// its name and its attributes' names.
template <typename Observer>
StartTag ScanStartTagInScope(OleStringView text, std::size_t from, int depth, XmlPrefixScope& scope, Observer& observer,
                             TagRefusal& refusal) {
  bool unresolved = false;
  const auto refuse = [&](GuardRefusal reason, OleStringView name) {
    if constexpr (Observer::kDiagnoses) {
      refusal.reason = reason;
      refusal.name = name;
    }
    return false;
  };
  const auto declareOrNote = [&](OleStringView name, bool hasColon, OleStringView value, bool isAttribute) {
    if (isAttribute) {
      observer.Attribute(name);
    } else {
      observer.StartTag(name, from - 1, depth);
    }
    if (!hasColon) {
      return !isAttribute || !Is(name, "xmlns") || !IsReservedNamespace(value) ||
             refuse(GuardRefusal::kReservedNamespace, name);
    }
    const auto split = SplitName(name);
    if (!split) return refuse(GuardRefusal::kBadName, name);
    if (isAttribute && Is(split->prefix, "xmlns")) {
      if (!MayDeclare(split->local, value)) return refuse(GuardRefusal::kReservedNamespace, name);
      if (!Is(split->local, "xml")) scope.Declare(split->local, depth);
    } else if (!scope.Holds(split->prefix)) {
      unresolved = true;  // unless the tag declares it after its use
    }
    return true;
  };
  const StartTag tag = ScanStartTag<Observer::kDiagnoses>(text, from, declareOrNote, refusal.excess);
  if (tag.refused || !unresolved) return tag;
  return ScanStartTag<Observer::kDiagnoses>(
      text, from,
      [&](OleStringView name, bool hasColon, OleStringView, bool isAttribute) {
        if (!hasColon) return true;
        const QualifiedName split = *SplitName(name);
        return (isAttribute && Is(split.prefix, "xmlns")) || scope.Holds(split.prefix) ||
               refuse(GuardRefusal::kUndeclaredPrefix, name);
      },
      refusal.excess);
}

// The name of the element whose start tag begins at from.
OleStringView ElementNameAt(OleStringView text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && !IsIn(kEndsName, text[end])) ++end;
  return text.substr(from, end - from);
}

std::size_t OffsetOf(OleStringView text, OleStringView part) {
  return static_cast<std::size_t>(part.data() - text.data());
}

// The load's own scan observes nothing, and compiles to the scan alone.
struct NoObserver {
  static constexpr bool kDiagnoses = false;  // a refusal's reason and place are not kept
  void StartTag(OleStringView, std::size_t, int) {}
  void Attribute(OleStringView) {}
};

// A scan that keeps the refusal's reason and place, and sees nothing else.
struct Diagnosis {
  static constexpr bool kDiagnoses = true;
  void StartTag(OleStringView, std::size_t, int) {}
  void Attribute(OleStringView) {}
};

struct ForwardingObserver {
  static constexpr bool kDiagnoses = true;
  void StartTag(OleStringView name, std::size_t offset, int depth) { observer.StartTag(name, offset, depth); }
  void Attribute(OleStringView name) { observer.Attribute(name); }
  XmlMarkupObserver& observer;
};

// The markup whose "<" is at i: where the search for the next "<" goes on
// (kNone when the markup runs to the end of text), or a refusal.
template <typename Observer>
std::size_t ScanMarkupAt(OleStringView text, std::size_t i, XmlScanState& state, Observer& observer,
                         std::optional<GuardFinding>& refusal) {
  const auto refuse = [&](GuardRefusal reason, std::size_t offset, OleStringView name) {
    refusal = GuardFinding{reason, offset, name};
    return kNone;
  };
  switch (i + 1 < text.size() ? text[i + 1] : OLECHAR(0)) {
    case '!':
      if (HasAt(text, i, "<!--")) return SkipPast(text, i + 4, "-->");
      if (HasAt(text, i, "<![CDATA[")) return SkipPast(text, i + 9, "]]>");
      return refuse(GuardRefusal::kMarkupDeclaration, i, OleStringView());
    case '?': return SkipPast(text, i + 2, "?>");
    case '/': state.scope.CloseTo(--state.depth); return FindUnit(text, i + 2, OLECHAR('>'));
    default: {
      if (++state.depth > kMaxElementDepth) return refuse(GuardRefusal::kTooDeep, i, ElementNameAt(text, i + 1));
      TagRefusal tagRefusal;
      const StartTag tag = ScanStartTagInScope(text, i + 1, state.depth, state.scope, observer, tagRefusal);
      if (tag.refused) return refuse(tagRefusal.reason, OffsetOf(text, tagRefusal.name), tagRefusal.name);
      if (tag.attributes > kMaxAttributes) {
        const OleStringView element = ElementNameAt(text, i + 1);
        return refuse(GuardRefusal::kTooManyAttributes,
                      tagRefusal.excess.empty() ? i : OffsetOf(text, tagRefusal.excess), element);
      }
      ++state.elements;
      if (tag.end != kNone && text[tag.end - 1] == '/') state.scope.CloseTo(--state.depth);
      return tag.end;
    }
  }
}

template <typename Observer>
XmlMarkupScan Scan(OleStringView text, Observer& observer) {
  text = UpToFirstNul(text);
  XmlMarkupScan scan;
  XmlScanState state;
  for (std::size_t i = FindUnit(text, 0, OLECHAR('<')); i != kNone; i = FindUnit(text, i, OLECHAR('<'))) {
    i = ScanMarkupAt(text, i, state, observer, scan.refusal);
    if (scan.refusal) return scan;
  }
  scan.elements = state.elements;
  return scan;
}

}  // namespace

bool XmlPrefixScope::Holds(OleStringView prefix) const {
  if (Is(prefix, "xml")) return true;
  if (m_declared.empty()) return false;
  const auto found = m_inScope.find(prefix);
  return found != m_inScope.end() && found->second > 0;
}

void XmlPrefixScope::Declare(OleStringView prefix, int depth) {
  int& count = m_inScope[prefix];
  ++count;
  m_declared.push_back({&count, depth});
}

void XmlPrefixScope::CloseTo(int depth) {
  while (!m_declared.empty() && m_declared.back().depth > depth) {
    --*m_declared.back().count;
    m_declared.pop_back();
  }
}

bool XmlLoadGuard::CheckBefore(std::size_t end) {
  end = std::min(end, m_text.size());
  // The search for the next "<" reads no further than the piece.
  const OleStringView piece = m_text.substr(0, end);
  NoObserver none;
  while (m_next < end && !m_refused) {
    const std::size_t at = FindUnit(piece, m_next, OLECHAR('<'));
    if (at == kNone) {
      m_next = end;
      break;
    }
    std::optional<GuardFinding> refusal;
    m_next = ScanMarkupAt(m_text, at, m_state, none, refusal);
    m_refused = refusal.has_value();
  }
  return !m_refused;
}

XmlMarkupScan ScanXmlMarkup(OleStringView text, XmlMarkupObserver* observer) {
  if (observer == nullptr) {
    Diagnosis diagnosis;
    return Scan(text, diagnosis);
  }
  ForwardingObserver forwarding{*observer};
  return Scan(text, forwarding);
}

std::optional<OleStringView> GuardedXmlText(OleStringView text, std::size_t* elements) {
  NoObserver none;
  const XmlMarkupScan scan = Scan(text, none);
  if (scan.refusal) return std::nullopt;
  if (elements != nullptr) *elements = scan.elements;
  return UpToFirstNul(text);
}

void ReplaceUnpairedSurrogates(OLECHAR* text, std::size_t size) {
  const OleStringView units(text, size);
  for (std::size_t i = 0; i < size; ++i) {
    if (StartsSurrogatePair(units, i)) {
      ++i;
    } else if (IsSurrogate(static_cast<char16_t>(text[i]))) {
      text[i] = static_cast<OLECHAR>(0xFFFD);
    }
  }
}

}  // namespace kestrune::dom_backend
