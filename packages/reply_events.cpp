#include "packages/reply_events.h"

#include <array>

#include "engine/utf8.h"

namespace kestrune::packages {
namespace {

// Below the reply's root: Status/Task/CHILD/Results/Progress/Value, whose
// third step is the chosen child's name, and Status/Task/ID.
constexpr std::array<std::string_view, 6> kProgressPath = {"Status", "Task", "", "Results", "Progress", "Value"};
constexpr std::size_t kChildStep = 2;
constexpr std::array<std::string_view, 3> kIdPath = {"Status", "Task", "ID"};
constexpr std::size_t kTaskLevel = 2;

constexpr bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void EventElementText::Begin() {
  m_text.clear();
  m_frames.assign(1, Frame{0, false, false});
}

void EventElementText::StartChild() {
  const Frame& parent = m_frames.back();
  const bool spaced = parent.gap && m_text.size() > parent.start;
  if (spaced) m_text.push_back(' ');
  m_frames.push_back(Frame{m_text.size(), false, spaced});
}

bool EventElementText::EndChild() {
  const Frame child = m_frames.back();
  m_frames.pop_back();
  if (m_frames.empty()) return true;
  Frame& parent = m_frames.back();
  const bool piece = m_text.size() > child.start;
  if (child.spaced && !piece) m_text.pop_back();
  if (piece) parent.gap = false;
  parent.gap = parent.gap || child.gap;
  return false;
}

void EventElementText::Text(std::string_view utf8, bool keep) {
  Frame& parent = m_frames.back();
  if (!keep) {
    parent.gap = true;
    return;
  }
  if (utf8.empty()) return;
  if (parent.gap && m_text.size() > parent.start) m_text.push_back(' ');
  m_text.append(utf8);
  parent.gap = false;
}

OleString EventElementText::Result() const {
  std::size_t begin = 0;
  std::size_t end = m_text.size();
  while (begin < end && IsXmlSpace(m_text[begin])) ++begin;
  while (end > begin && IsXmlSpace(m_text[end - 1])) --end;
  return FromUtf8(std::string_view(m_text).substr(begin, end - begin));
}

bool ReplyFactsSink::StartElement(std::string_view name, const void*) {
  if (m_progressOpen) m_progressText.StartChild();
  if (m_idOpen) m_idText.StartChild();
  if (m_open.empty()) {
    m_open.push_back(Open{0, true, true});
    return true;
  }
  const Open& parent = m_open.back();
  const std::size_t level = parent.level + 1;
  if (level == kTaskLevel + 1 && m_inFirstTask && parent.onIdPath) ChildOfFirstTask(name);
  const std::size_t step = level - 1;
  const bool progressStep = step < kProgressPath.size() &&
                            (step == kChildStep ? m_childName && name == *m_childName : name == kProgressPath[step]);
  const Open open{level, parent.onProgressPath && progressStep,
                  parent.onIdPath && step < kIdPath.size() && name == kIdPath[step]};
  m_open.push_back(open);
  if (level == kTaskLevel && open.onIdPath && !m_facts.hasTask) {
    m_facts.hasTask = true;
    m_inFirstTask = true;
  }
  if (level == kProgressPath.size() && open.onProgressPath && !m_facts.progress && !m_progressOpen) {
    m_progressOpen = true;
    m_progressText.Begin();
  }
  if (level == kIdPath.size() && open.onIdPath && !m_facts.id && !m_idOpen) {
    m_idOpen = true;
    m_idText.Begin();
  }
  return true;
}

void ReplyFactsSink::EndElement() {
  if (m_progressOpen && m_progressText.EndChild()) {
    m_progressOpen = false;
    m_facts.progress = m_progressText.Result();
  }
  if (m_idOpen && m_idText.EndChild()) {
    m_idOpen = false;
    m_facts.id = m_idText.Result();
  }
  const Open closed = m_open.back();
  m_open.pop_back();
  // A first Task without a child other than ID reads no progress.
  if (closed.level == kTaskLevel && m_inFirstTask) {
    m_inFirstTask = false;
    m_chosen = true;
  }
}

void ReplyFactsSink::AppendText(std::string_view utf8) {
  if (Collecting()) m_pending.append(utf8);
}

void ReplyFactsSink::EndText(bool keep) {
  if (m_progressOpen) m_progressText.Text(m_pending, keep);
  if (m_idOpen) m_idText.Text(m_pending, keep);
  if (keep && !m_open.empty() && m_open.back().level == kTaskLevel) ChildOfFirstTask(std::nullopt);
}

void ReplyFactsSink::OtherNode() {
  if (!m_open.empty() && m_open.back().level == kTaskLevel) ChildOfFirstTask(std::nullopt);
}

void ReplyFactsSink::ChildOfFirstTask(std::optional<std::string_view> name) {
  if (!m_inFirstTask || m_chosen) return;
  if (name && *name == "ID") return;
  m_chosen = true;
  if (name) m_childName.emplace(*name);
}

}  // namespace kestrune::packages
