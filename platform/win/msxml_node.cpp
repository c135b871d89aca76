#include "platform/win/msxml_node.h"

#include <memory>
#include <utility>

#include "engine/errors.h"
#include "platform/element_path.h"
#include "platform/element_text.h"
#include "platform/node_type_strings.h"
#include "platform/xml_space.h"

namespace kestrune::platform {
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

UniqueBstr CharactersOf(IXMLDOMNode* node) {
  ComPtr<IXMLDOMCharacterData> data;
  ThrowIfDomFailed(node->QueryInterface(IID_IXMLDOMCharacterData, data.OutVoid()));
  UniqueBstr characters;
  ThrowIfDomFailed(data->get_data(characters.Out()));
  return characters;
}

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
  const SpaceContext context{parent.enclosing.attributesPossible,
                             PreservesSpace(parent.node.Get(), parent.enclosing)};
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

bool PreservesSpace(IXMLDOMNode* element, SpaceContext enclosing) {
  if (!enclosing.attributesPossible) return enclosing.preserve;
  return OwnSpaceSetting(element).value_or(enclosing.preserve);
}

std::optional<MsxmlNode> MsxmlNode::Shown(ComPtr<IXMLDOMNode> node, SpaceContext enclosing) {
  while (node) {
    const DOMNodeType type = TypeOf(node.Get());
    MsxmlNode handle(std::move(node), type, enclosing);
    if (type != NODE_TEXT || enclosing.preserve || !IsBlank(handle.Characters())) return handle;
    node = handle.NextSibling();
  }
  return std::nullopt;
}

ComPtr<IXMLDOMNode> MsxmlNode::NextSibling() const { return NextSiblingInDocument(m_node.Get()); }

DomNodePtr MsxmlNode::FirstChildOf(IXMLDOMNode* parent, SpaceContext children) {
  std::optional<MsxmlNode> first = Shown(FirstChildInDocument(parent), children);
  if (!first) return nullptr;
  return std::make_unique<MsxmlNode>(std::move(*first));
}

OleStringView MsxmlNode::Characters() {
  if (!m_characters) m_characters = CharactersOf(m_node.Get());
  return m_characters->View();
}

bool MsxmlNode::Preserves() {
  if (m_type != NODE_ELEMENT) return m_enclosing.preserve;
  if (!m_preserves) m_preserves = PreservesSpace(m_node.Get(), m_enclosing);
  return *m_preserves;
}

DomNodePtr MsxmlNode::FirstChild() { return FirstChildOf(m_node.Get(), ChildContext()); }

// The kind's number maps to MSXML's own names without a string allocated by
// the parser on every call.
OleString MsxmlNode::NodeTypeString() { return NodeTypeStringOf(m_type); }

DomNodeKind MsxmlNode::Kind() { return NodeKindOf(m_type); }

OleString MsxmlNode::NodeName() {
  UniqueBstr name;
  ThrowIfDomFailed(m_node->get_nodeName(name.Out()));
  return OleString(name.View());
}

// Character data and processing instructions give their characters
// untrimmed; an element gives the text that ElementTextReader reads.
OleString MsxmlNode::Text() {
  if (IsCharacterData(m_type)) return OleString(Characters());
  if (m_type == NODE_PROCESSING_INSTRUCTION) {
    ScopedVariant value;
    ThrowIfDomFailed(m_node->get_nodeValue(value.Get()));
    if (value.Ref().vt != VT_BSTR) return OleString();
    return OleString(value.Ref().bstrVal, SysStringLen(value.Ref().bstrVal));
  }
  if (m_type != NODE_ELEMENT) return OleString();
  MsxmlTextTree tree{m_enclosing.attributesPossible};
  return ElementTextReader<MsxmlTextTree>(tree).Read({m_node, m_type}, Preserves());
}

void MsxmlNode::AppendTextUtf8(ByteString& out) {
  if (IsCharacterData(m_type)) {
    AppendUtf8(Characters(), out);
  } else {
    AppendUtf8(Text(), out);
  }
}

bool MsxmlNode::HasChildNodes() { return Shown(FirstChildInDocument(m_node.Get()), ChildContext()).has_value(); }

DomNodeListPtr MsxmlNode::ChildNodes() {
  ComPtr<IXMLDOMNode> first;
  if (FAILED(m_node->get_firstChild(first.Out()))) return nullptr;
  return std::make_unique<MsxmlNodeList>(std::move(first), ChildContext());
}

// One handle on the stack per child, none from the heap; siblings are
// walked one to the next.
void MsxmlNode::ForEachChild(DomNodeVisitor& visitor) {
  const SpaceContext context = ChildContext();
  for (std::optional<MsxmlNode> child = Shown(FirstChildInDocument(m_node.Get()), context); child;
       child = Shown(child->NextSibling(), context)) {
    visitor.Visit(*child);
  }
}

HRESULT MsxmlNode::SelectSingleNode(OleStringView path, DomNodePtr& found) {
  found.reset();
  try {
    std::optional<PathNode> selected;
    const HRESULT hr = SelectFirstMatch(
        PathNode{m_node, m_enclosing}, path,
        [](const PathNode& parent, OleStringView step, auto visit) { return ChildElementsNamed(parent, step, visit); },
        selected);
    if (hr != S_OK) return hr;
    found = std::make_unique<MsxmlNode>(std::move(selected->node), NODE_ELEMENT, selected->enclosing);
    return S_OK;
  } catch (const _com_error& error) {
    return error.Error();
  }
}

HRESULT MsxmlNode::AppendChild(DomNode& child) {
  auto* node = dynamic_cast<MsxmlNode*>(&child);
  if (node == nullptr) return E_INVALIDARG;
  // Only elements take children (MSXML under Wine would let a text node take one).
  if (m_type != NODE_ELEMENT) return E_FAIL;
  ComPtr<IXMLDOMNode> appended;
  return m_node->appendChild(node->m_node.Get(), appended.Out());
}

DomNodePtr MsxmlNodeList::NextNode() {
  std::optional<MsxmlNode> node = MsxmlNode::Shown(std::move(m_next), m_enclosing);
  if (!node) return nullptr;
  m_next = node->NextSibling();
  return std::make_unique<MsxmlNode>(std::move(*node));
}

}  // namespace kestrune::platform
