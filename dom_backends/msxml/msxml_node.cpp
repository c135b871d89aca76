#include "dom_backends/msxml/msxml_node.h"

#include <atomic>
#include <memory>
#include <utility>

#include "dom_backends/element_path.h"
#include "dom_backends/element_text.h"
#include "dom_backends/node_type_strings.h"
#include "dom_backends/xml_space.h"
#include "platform/errors.h"

namespace kestrune::dom_backend {
namespace {

bool IsCharacterData(DOMNodeType type) {
  return type == NODE_TEXT || type == NODE_CDATA_SECTION || type == NODE_COMMENT;
}

DOMNodeType TypeOf(IXMLDOMNode* node) {
  DOMNodeType type = NODE_INVALID;
  ThrowIfDomFailed(node->get_nodeType(&type));
  return type;
}

ComPtr<IXMLDOMNode> FirstChildInDocument(IXMLDOMNode* parent) {
  ComPtr<IXMLDOMNode> child;
  ThrowIfDomFailed(parent->get_firstChild(child.Out()));
  return child;
}

ComPtr<IXMLDOMNode> NextSiblingInDocument(IXMLDOMNode* node) {
  ComPtr<IXMLDOMNode> next;
  ThrowIfDomFailed(node->get_nextSibling(next.Out()));
  return next;
}

// The characters of character data: its data, which is its value (read
// without a VARIANT where the node offers its data).
UniqueBstr CharactersOf(IXMLDOMNode* node) {
  ComPtr<IXMLDOMCharacterData> data;
  const HRESULT is = node->QueryInterface(IID_IXMLDOMCharacterData, data.OutVoid());
  if (is != E_NOINTERFACE) {
    ThrowIfDomFailed(is);
    UniqueBstr characters;
    ThrowIfDomFailed(data->get_data(characters.Out()));
    return characters;
  }
  ScopedVariant value;
  ThrowIfDomFailed(node->get_nodeValue(value.Get()));
  if (value.Ref().vt != VT_BSTR) throw _com_error(E_UNEXPECTED);
  return UniqueBstr(value.Release().bstrVal);
}

OleStringView CharactersOf(MsxmlNodeRead& read) {
  if (!read.characters) read.characters = CharactersOf(read.node.Get());
  return read.characters->View();
}

// Any AppendChild or load anywhere since a handle read its first child.
std::atomic<std::uint64_t> g_treeChanges{0};

// The node's own xml:space setting (see SpacePreserveSetting); none for a
// node that is not an element.
std::optional<bool> OwnSpaceSetting(IXMLDOMNode* node) {
  ComPtr<IXMLDOMElement> element;
  const HRESULT is = node->QueryInterface(IID_IXMLDOMElement, element.OutVoid());
  if (is == E_NOINTERFACE) return std::nullopt;
  ThrowIfDomFailed(is);
  const UniqueBstr name = UniqueBstr::Copy(OLESTR("xml:space"));
  ScopedVariant value;
  const HRESULT hr = element->getAttribute(name.Get(), value.Get());
  ThrowIfDomFailed(hr);
  if (hr != S_OK || value.Ref().vt != VT_BSTR) return std::nullopt;
  return SpacePreserveSetting(OleStringView(value.Ref().bstrVal, SysStringLen(value.Ref().bstrVal)));
}

// Whether xml:space="preserve" applies to element, which has a parent in
// enclosing.
bool PreservesSpace(IXMLDOMNode* element, SpaceContext enclosing) {
  if (!enclosing.attributesPossible) return enclosing.preserve;
  return OwnSpaceSetting(element).value_or(enclosing.preserve);
}

// node, then its next siblings: the first that the handles show below a
// parent where preserve applies or not.
std::optional<MsxmlNodeRead> ShownFrom(ComPtr<IXMLDOMNode> node, bool preserve) {
  while (node) {
    MsxmlNodeRead read{std::move(node), NODE_INVALID, std::nullopt};
    read.type = TypeOf(read.node.Get());
    if (read.type != NODE_TEXT || preserve || !IsBlank(CharactersOf(read))) return read;
    node = NextSiblingInDocument(read.node.Get());
  }
  return std::nullopt;
}

// The tree as MSXML holds it, whitespace-only text nodes included.
struct MsxmlTextTree {
  using Char = OLECHAR;
  struct Node {
    ComPtr<IXMLDOMNode> node;
    DOMNodeType type = NODE_INVALID;
  };

  bool attributesPossible;

  static bool Read(ComPtr<IXMLDOMNode> found, Node& node) {
    if (!found) return false;
    node.type = TypeOf(found.Get());
    node.node = std::move(found);
    return true;
  }
  bool FirstChild(const Node& parent, Node& child) const {
    return Read(FirstChildInDocument(parent.node.Get()), child);
  }
  bool NextSibling(Node& node) const { return Read(NextSiblingInDocument(node.node.Get()), node); }
  TextPart PartOf(const Node& node) const {
    switch (node.type) {
      case NODE_ELEMENT: return TextPart::kElement;
      case NODE_TEXT: return TextPart::kText;
      case NODE_CDATA_SECTION: return TextPart::kCdata;
      default: return TextPart::kNothing;
    }
  }
  OleString Content(const Node& node) const { return OleString(CharactersOf(node.node.Get()).View()); }
  bool Preserves(const Node& element, bool enclosing) const {
    return PreservesSpace(element.node.Get(), {attributesPossible, enclosing});
  }
  bool DroppedBefore(const Node&) const { return false; }
  bool DroppedAfter(const Node&) const { return false; }
};

// A child element met on a path, with the setting around it.
struct PathNode {
  ComPtr<IXMLDOMNode> node;
  SpaceContext enclosing;
};

// Visits parent's child elements named name in order until visit returns true.
template <typename Visit>
HRESULT ChildElementsNamed(const PathNode& parent, OleStringView name, Visit visit) {
  const SpaceContext context{parent.enclosing.attributesPossible, PreservesSpace(parent.node.Get(), parent.enclosing)};
  for (ComPtr<IXMLDOMNode> child = FirstChildInDocument(parent.node.Get()); child;
       child = NextSiblingInDocument(child.Get())) {
    if (TypeOf(child.Get()) != NODE_ELEMENT) continue;
    UniqueBstr childName;
    ThrowIfDomFailed(child->get_nodeName(childName.Out()));
    if (childName.View() == name && visit(PathNode{child, context})) return S_OK;
  }
  return S_FALSE;
}

}  // namespace

void NoteTreeChange() noexcept { g_treeChanges.fetch_add(1, std::memory_order_relaxed); }

ComPtr<IXMLDOMNode> MsxmlNode::NextSibling() const { return NextSiblingInDocument(m_read.node.Get()); }

DomNodePtr MsxmlNode::FirstChildOf(IXMLDOMNode* parent, SpaceContext children) {
  std::optional<MsxmlNodeRead> first = ShownFrom(FirstChildInDocument(parent), children.preserve);
  if (!first) return nullptr;
  return std::make_unique<MsxmlNode>(std::move(*first), children);
}

bool MsxmlNode::Preserves() {
  if (m_read.type != NODE_ELEMENT) return m_enclosing.preserve;
  if (!m_preserves) m_preserves = PreservesSpace(m_read.node.Get(), m_enclosing);
  return *m_preserves;
}

std::optional<MsxmlNodeRead> MsxmlNode::TakeFirstShown() {
  std::optional<MsxmlNodeRead> first = std::exchange(m_firstShown, std::nullopt);
  if (first && m_firstShownAt == g_treeChanges.load(std::memory_order_relaxed)) return first;
  return ShownFrom(FirstChildInDocument(m_read.node.Get()), Preserves());
}

DomNodePtr MsxmlNode::FirstChild() {
  std::optional<MsxmlNodeRead> first = TakeFirstShown();
  if (!first) return nullptr;
  return std::make_unique<MsxmlNode>(std::move(*first), ChildContext());
}

// The kind's number maps to MSXML's own names without a string allocated by
// the parser on every call.
OleString MsxmlNode::NodeTypeString() { return NodeTypeStringOf(m_read.type); }

DomNodeKind MsxmlNode::Kind() { return NodeKindOf(m_read.type); }

OleStringView MsxmlNode::Name() {
  if (!m_name) {
    UniqueBstr name;
    ThrowIfDomFailed(m_read.node->get_nodeName(name.Out()));
    m_name = std::move(name);
  }
  return m_name->View();
}

OleString MsxmlNode::NodeName() { return OleString(Name()); }

// Character data and processing instructions give their characters
// untrimmed; an element gives the text that ElementTextReader reads.
OleString MsxmlNode::Text() {
  if (IsCharacterData(m_read.type)) return OleString(CharactersOf(m_read));
  if (m_read.type == NODE_PROCESSING_INSTRUCTION) {
    ScopedVariant value;
    ThrowIfDomFailed(m_read.node->get_nodeValue(value.Get()));
    if (value.Ref().vt != VT_BSTR) return OleString();
    return OleString(value.Ref().bstrVal, SysStringLen(value.Ref().bstrVal));
  }
  if (m_read.type != NODE_ELEMENT) return OleString();
  MsxmlTextTree tree{m_enclosing.attributesPossible};
  return ElementTextReader<MsxmlTextTree>(tree).Read({m_read.node, m_read.type}, Preserves());
}

void MsxmlNode::AppendTextUtf8(ByteString& out) {
  if (IsCharacterData(m_read.type)) {
    AppendUtf8(CharactersOf(m_read), out);
  } else {
    AppendUtf8(Text(), out);
  }
}

// What it finds is kept for the walk of the children that usually follows.
bool MsxmlNode::HasChildNodes() {
  const std::uint64_t changes = g_treeChanges.load(std::memory_order_relaxed);
  m_firstShown = TakeFirstShown();
  m_firstShownAt = changes;
  return m_firstShown.has_value();
}

DomNodeListPtr MsxmlNode::ChildNodes() {
  ComPtr<IXMLDOMNode> first;
  if (FAILED(m_read.node->get_firstChild(first.Out()))) return nullptr;
  return std::make_unique<MsxmlNodeList>(std::move(first), ChildContext());
}

// One handle on the stack per child, none from the heap; siblings are
// walked one to the next.
void MsxmlNode::ForEachChild(DomNodeVisitor& visitor) {
  const SpaceContext context = ChildContext();
  for (std::optional<MsxmlNodeRead> read = TakeFirstShown(); read;) {
    MsxmlNode child(std::move(*read), context);
    visitor.Visit(child);
    read = ShownFrom(child.NextSibling(), context.preserve);
  }
}

HRESULT MsxmlNode::SelectSingleNode(OleStringView path, DomNodePtr& found) {
  found.reset();
  try {
    std::optional<PathNode> selected;
    const HRESULT hr = SelectFirstMatch(
        PathNode{m_read.node, m_enclosing}, path,
        [](const PathNode& parent, OleStringView step, auto visit) { return ChildElementsNamed(parent, step, visit); },
        selected);
    if (hr != S_OK) return hr;
    found = std::make_unique<MsxmlNode>(MsxmlNodeRead{std::move(selected->node), NODE_ELEMENT, std::nullopt},
                                        selected->enclosing);
    return S_OK;
  } catch (const _com_error& error) {
    return error.Error();
  }
}

HRESULT MsxmlNode::AppendChild(DomNode& child) {
  auto* node = dynamic_cast<MsxmlNode*>(&child);
  if (node == nullptr) return E_INVALIDARG;
  // Only elements take children (MSXML under Wine would let a text node take one).
  if (m_read.type != NODE_ELEMENT) return E_FAIL;
  NoteTreeChange();
  ComPtr<IXMLDOMNode> appended;
  return m_read.node->appendChild(node->m_read.node.Get(), appended.Out());
}

DomNodePtr MsxmlNodeList::NextNode() {
  std::optional<MsxmlNodeRead> read = ShownFrom(std::move(m_next), m_enclosing.preserve);
  if (!read) return nullptr;
  auto node = std::make_unique<MsxmlNode>(std::move(*read), m_enclosing);
  m_next = node->NextSibling();
  return node;
}

}  // namespace kestrune::dom_backend
