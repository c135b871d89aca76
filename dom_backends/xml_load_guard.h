// The check that every DOM backend applies to a text before parsing it.
#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/ole_string.h"

namespace kestrune::dom_backend {

// The deepest nesting of elements that a document may have.
constexpr int kMaxElementDepth = 256;
// The most attributes, namespace declarations included, that an element may
// have (both parsers check them for duplicates in quadratic time).
constexpr int kMaxAttributes = 256;

// The part of text that a load parses (up to its first NUL), or nothing when
// that part must not reach the parser: it holds a markup declaration such as
// a DOCTYPE (anything after "<!" but a comment or a CDATA section), its
// elements nest deeper than kMaxElementDepth, an element has more than
// kMaxAttributes attributes, or a start tag holds what the parser refuses
// as not namespace-well-formed: a name with a prefix that neither the
// element nor an ancestor declares ("xml" needs none), a name with a colon
// at either end, two colons or a local part that cannot begin a name, or a
// declaration that binds "xmlns", binds "xml" or any other prefix to the
// wrong namespace, or undeclares a prefix (xmlns:p=""). Comments, CDATA
// sections, processing instructions and attribute values are skipped. With elements, a text that
// may reach the parser also gives its number of start tags, which is the
// number of elements its document holds if it is well-formed.
std::optional<OleStringView> GuardedXmlText(OleStringView text, std::size_t* elements = nullptr);

// Why GuardedXmlText keeps a text from the parser.
enum class GuardRefusal {
  kMarkupDeclaration,  // "<!" that begins neither a comment nor a CDATA section
  kTooDeep,            // an element deeper than kMaxElementDepth
  kTooManyAttributes,  // an element with more than kMaxAttributes
  kBadName,            // a name that is no qualified name
  kReservedNamespace,  // a declaration of a namespace that the parser refuses
  kUndeclaredPrefix,   // a prefix that neither the element nor an ancestor declares
};

struct GuardFinding {
  GuardRefusal reason;
  std::size_t offset;  // of the "<" of the markup, or of the name at fault
  OleStringView name;  // the element's, or the name at fault; empty for a declaration
};

// What the guard's scan meets, for callers that tell more than its verdict
// (the same scan, so that the two cannot disagree).
class XmlMarkupObserver {
 public:
  // A start tag: its name, the offset of its "<", and its depth (1 at the top).
  virtual void StartTag(OleStringView name, std::size_t offset, int depth) = 0;
  // An attribute, namespace declarations included, of the last start tag.
  virtual void Attribute(OleStringView name) = 0;

 protected:
  ~XmlMarkupObserver() = default;
};

struct XmlMarkupScan {
  std::optional<GuardFinding> refusal;  // none when the text may reach the parser
  std::size_t elements = 0;             // start tags, when it may
};

// GuardedXmlText's scan, with the first refusal and where it stands; the
// observer sees each start tag up to there.
XmlMarkupScan ScanXmlMarkup(OleStringView text, XmlMarkupObserver* observer);

// The namespace prefixes declared on the open elements ("xml" always is),
// with how many open elements declare each. Nothing is allocated until a
// prefix is declared; a prefix once declared keeps its entry, at count 0
// when out of scope, so that elements declaring the same ones again
// allocate nothing.
class XmlPrefixScope {
 public:
  bool Holds(OleStringView prefix) const;
  void Declare(OleStringView prefix, int depth);
  // Drops the declarations of elements deeper than depth.
  void CloseTo(int depth);

 private:
  struct Declaration {
    int* count;  // in m_inScope, whose entries stay where they are
    int depth;
  };
  std::vector<Declaration> m_declared;
  std::unordered_map<OleStringView, int> m_inScope;
};

// Where a scan of one text stands: the open elements' depth, the prefixes
// in scope and the start tags passed.
struct XmlScanState {
  int depth = 0;
  XmlPrefixScope scope;
  std::size_t elements = 0;
};

// GuardedXmlText's scan in pieces, for a pass that reads the text in order
// (the conversion that feeds a parser): each piece is checked before that
// pass lets it through, so that the parser never sees what the guard
// refuses, and the scan reads the units while they are still in the cache.
class XmlLoadGuard {
 public:
  // text: as GuardedXmlText gives it (up to its first NUL).
  explicit XmlLoadGuard(OleStringView text) noexcept : m_text(text) {}

  // Checks the markup that begins before position end; false once the text
  // is refused, as GuardedXmlText refuses it. Throws std::bad_alloc.
  bool CheckBefore(std::size_t end);
  bool Refused() const { return m_refused; }

 private:
  OleStringView m_text;
  std::size_t m_next = 0;  // where the search for the next markup goes on
  XmlScanState m_state;
  bool m_refused = false;
};

// Puts U+FFFD in place of each unpaired surrogate, as the UTF-8 conversion
// does, for a parser that would refuse the text instead.
void ReplaceUnpairedSurrogates(OLECHAR* text, std::size_t size);

}  // namespace kestrune::dom_backend
