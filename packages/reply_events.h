// What the status reads take from a reply, gathered from its parser's
// events instead of a tree: the same first matches in document order, the
// same child chosen and the same element texts as the tree's reads give.
// The text read is the decoder's, which holds elements and texts only (no
// attribute, comment, processing instruction or CDATA section).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dom_content.h"
#include "platform/ole_string.h"

namespace kestrune::packages {

struct ReplyFacts {
  // The reply's root holds Status/Task.
  bool hasTask = false;
  // The text of the first Status/Task/CHILD/Results/Progress/Value, CHILD
  // being the name of the first Task's first child not named "ID"; none
  // without such a child or element.
  std::optional<OleString> progress;
  // The text of the first Status/Task/ID; none without one.
  std::optional<OleString> id;
};

// An element's text as DomNode::Text() gives it, from the events inside it:
// its texts in order, one space where whitespace was dropped between two
// pieces, white space trimmed at both ends.
class EventElementText {
 public:
  // The element starts.
  void Begin();
  void StartChild();
  // False while inside the element; true when the element itself ended.
  bool EndChild();
  // A text inside it, kept or withdrawn (whitespace that the load drops).
  void Text(std::string_view utf8, bool keep);
  OleString Result() const;

 private:
  struct Frame {
    std::size_t start;  // where the element's own text begins
    bool gap;           // whitespace was dropped since its last piece
    bool spaced;        // a space went in before it
  };
  std::string m_text;
  std::vector<Frame> m_frames;
};

// Gathers ReplyFacts while told a reply's content, its root first.
class ReplyFactsSink final : public DomContentSink {
 public:
  const ReplyFacts& Facts() const { return m_facts; }

  bool StartElement(std::string_view name, const void* nameKey) override;
  void EndElement() override;
  void StartText() override { m_pending.clear(); }
  void AppendText(std::string_view utf8) override;
  void EndText(bool keep) override;
  void OtherNode() override;

 private:
  // An open element: its level below the root (the root is 0) and whether
  // its names from the root follow each path so far.
  struct Open {
    std::size_t level;
    bool onProgressPath;
    bool onIdPath;
  };
  // A kept child of the first Task: its element name, or none for another node.
  void ChildOfFirstTask(std::optional<std::string_view> name);
  bool Collecting() const { return m_progressOpen || m_idOpen; }

  ReplyFacts m_facts;
  std::vector<Open> m_open;
  // The first Task's level-3 children are being looked at; then, the name
  // chosen among them (none: no progress path).
  bool m_inFirstTask = false;
  bool m_chosen = false;
  std::optional<std::string> m_childName;
  std::string m_pending;
  EventElementText m_progressText;
  EventElementText m_idText;
  bool m_progressOpen = false;
  bool m_idOpen = false;
};

}  // namespace kestrune::packages
