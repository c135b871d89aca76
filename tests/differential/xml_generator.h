// XML text for the generated cases: the dialect's names and unknown ones,
// character data of every kind the targets must agree on, Data content,
// prologs, and texts broken on purpose.
#pragma once

#include <string_view>

#include "engine/tag_table.h"
#include "platform/ole_string.h"
#include "tests/differential/portable_random.h"

namespace kestrune::differential {

// Appends UTF-8 text as UTF-16 code units.
void AppendText(OleString& out, std::string_view utf8);
OleString Units(std::string_view utf8);

class XmlGenerator {
 public:
  explicit XmlGenerator(PortableRandom& random) : m_random(random) {}

  // A name of the code page, now and then an unknown one.
  OleString Name();
  // Character data: ASCII, non-ASCII, CJK, emoji, references, line ends,
  // tabs, leading and trailing white space, CDATA, comments, PIs.
  OleString Text();
  // Well-formed content: elements (some with xml:space and other
  // attributes), texts and markup, depth levels at most.
  OleString Content(int depth);
  // One element with content.
  OleString Element(int depth);
  // What may stand between <Data> and </Data>: need not be well-formed.
  OleString DataContent();
  // A whole document: a prolog now and then, the root, an epilogue.
  OleString Document();
  // "<" and the name, with a declaration of its prefix if it has one.
  static OleString OpenTag(const OleString& name);
  // Start tag of an element with a few attributes, without its ">".
  OleString StartTag(const OleString& name);
  // The text broken in one of several ways.
  OleString Break(OleString text);

 private:
  OleString Piece();

  PortableRandom& m_random;
  const CTagTable m_codePage;
};

}  // namespace kestrune::differential
