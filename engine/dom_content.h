// A document read as its parser goes, for a conversion that keeps no tree.
#pragma once

#include <string_view>

#include "platform/ole_string.h"

namespace kestrune {

// Told the document element and its content in document order, as the tree
// that a load builds would show them: whitespace-only text that a load
// drops is told but then withdrawn (EndText(false)); attributes are not told.
class DomContentSink {
 public:
  // An element starts; name is as written (prefix:local) in UTF-8, nameKey
  // as DomNode::NameKey() would give it. False: the sink wrote the element
  // whole, and neither its content nor its end is told.
  virtual bool StartElement(std::string_view name, const void* nameKey) = 0;
  virtual void EndElement() = 0;
  // A text or CDATA node, told in pieces that join into its characters.
  // keep false: the node is whitespace that a load drops, as if never told.
  virtual void StartText() = 0;
  virtual void AppendText(std::string_view utf8) = 0;
  virtual void EndText(bool keep) = 0;
  // A comment or processing instruction inside the document element.
  virtual void OtherNode() = 0;

 protected:
  ~DomContentSink() = default;
};

class DomContentStream {
 public:
  // Parses text as DomDocument::LoadXml would, telling sink what the loaded
  // tree would hold while it goes, and keeps nothing: the document is empty
  // after. True when LoadXml would load the text, sink then told all of it;
  // false for any failure, running out of memory in the parser included,
  // and what the sink was told is then void. When the sink throws, it is
  // told nothing more, and what it threw leaves Stream once the text has
  // loaded.
  virtual bool Stream(OleStringView text, DomContentSink& sink) = 0;
  // Whether Stream reads text, as a load would be given it, as the loaded
  // tree would show it; where it does not, a caller loads the tree instead.
  virtual bool Reads(OleStringView /*text*/) { return true; }

 protected:
  ~DomContentStream() = default;
};

}  // namespace kestrune
