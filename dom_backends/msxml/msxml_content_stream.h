// A text read by MSXML 3.0's SAX reader straight into a DomContentSink, with
// no tree: the parser that loadXML runs, its events told as the tree would
// show them.
#pragma once

#include <msxml2.h>

#include <cstddef>
#include <memory>

#include "engine/dom_content.h"
#include "platform/com_ptr.h"
#include "platform/ole_string.h"

namespace kestrune::dom_backend {

class SaxContentReader;

// What the load guard learnt of a text, which the stream checks its events
// against.
struct GuardedText {
  BSTR xml;                      // what loadXML would be given, start tags broken
  std::size_t elements;          // its start tags
  bool spaceAttributesPossible;  // it may hold an xml:space attribute
};

class MsxmlSaxStream {
 public:
  // A reader that fetches no external entity; null when MSXML offers none
  // or it cannot be set up so.
  static std::unique_ptr<MsxmlSaxStream> Create();
  ~MsxmlSaxStream();
  MsxmlSaxStream(const MsxmlSaxStream&) = delete;
  MsxmlSaxStream& operator=(const MsxmlSaxStream&) = delete;

  // DomContentStream::Reads: false for the texts whose events the reader
  // tells otherwise than loadXML builds their tree.
  static bool Reads(OleStringView text);
  // The units of text with a line break after each start tag's name, into
  // out unless it is null; their number.
  static std::size_t BreakStartTags(OleStringView text, OLECHAR* out) noexcept;
  // DomContentStream::Stream of a text the load guard passed: true when the
  // parser took all of it without an error and told every element that the
  // guard counted; what the sink threw leaves it then.
  bool Stream(const GuardedText& text, DomContentSink& sink);

 private:
  MsxmlSaxStream(ComPtr<ISAXXMLReader> reader, ComPtr<SaxContentReader> events) noexcept;

  ComPtr<ISAXXMLReader> m_reader;
  ComPtr<SaxContentReader> m_events;
};

}  // namespace kestrune::dom_backend
