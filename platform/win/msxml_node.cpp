#include "platform/win/msxml_node.h"

#include <memory>
#include <utility>

#include "engine/automation_holders.h"
#include "engine/errors.h"
#include "platform/element_path.h"
#include "platform/node_type_strings.h"

namespace kestrune::platform {
namespace {

bool IsCharacterData(DOMNodeType type) {
  return type == NODE_TEXT || type == NODE_CDATA_SECTION || type == NODE_COMMENT;
}

// The first child element of parent named name (null when none): S_OK or
// S_FALSE, or the parser's failure code.
HRESULT FirstChildElementNamed(IXMLDOMNode* parent, OleStringView name, ComPtr<IXMLDOMNode>& found) {
  ComPtr<IXMLDOMNode> child;
  HRESULT hr = parent->get_firstChild(child.Out());
  while (SUCCEEDED(hr) && child) {
    DOMNodeType type = NODE_INVALID;
    hr = child->get_nodeType(&type);
    if (FAILED(hr)) break;
    if (type == NODE_ELEMENT) {
      UniqueBstr childName;
      hr = child->get_nodeName(childName.Out());
      if (FAILED(hr)) break;
      if (childName.View() == name) {
        found = std::move(child);
        return S_OK;
      }
    }
    ComPtr<IXMLDOMNode> next;
    hr = child->get_nextSibling(next.Out());
    child = std::move(next);
  }
  found = ComPtr<IXMLDOMNode>();
  return FAILED(hr) ? hr : S_FALSE;
}

}  // namespace

DomNodePtr MsxmlNode::Wrap(ComPtr<IXMLDOMNode> node) {
  if (!node) return nullptr;
  return std::make_unique<MsxmlNode>(std::move(node));
}

DomNodePtr MsxmlNode::FirstChildOf(IXMLDOMNode* node) {
  ComPtr<IXMLDOMNode> child;
  ThrowIfDomFailed(node->get_firstChild(child.Out()));
  return Wrap(std::move(child));
}

DOMNodeType MsxmlNode::NodeType() {
  DOMNodeType type = NODE_INVALID;
  ThrowIfDomFailed(m_node->get_nodeType(&type));
  return type;
}

// The kind's number maps to MSXML's own names without a string allocated by
// the parser on every call.
OleString MsxmlNode::NodeTypeString() { return NodeTypeStringOf(NodeType()); }

DomNodeKind MsxmlNode::Kind() { return NodeKindOf(NodeType()); }

OleString MsxmlNode::NodeName() {
  UniqueBstr name;
  ThrowIfDomFailed(m_node->get_nodeName(name.Out()));
  return OleString(name.View());
}

// Character data and processing instructions give their characters
// untrimmed (MSXML's text property trims them); elements give MSXML's text.
OleString MsxmlNode::Text() {
  const DOMNodeType type = NodeType();
  if (IsCharacterData(type)) {
    ComPtr<IXMLDOMCharacterData> data;
    ThrowIfDomFailed(m_node->QueryInterface(IID_IXMLDOMCharacterData, data.OutVoid()));
    UniqueBstr characters;
    ThrowIfDomFailed(data->get_data(characters.Out()));
    return OleString(characters.View());
  }
  if (type == NODE_PROCESSING_INSTRUCTION) {
    ScopedVariant value;
    ThrowIfDomFailed(m_node->get_nodeValue(value.Get()));
    if (value.Ref().vt != VT_BSTR) return OleString();
    return OleString(value.Ref().bstrVal, SysStringLen(value.Ref().bstrVal));
  }
  UniqueBstr text;
  ThrowIfDomFailed(m_node->get_text(text.Out()));
  return OleString(text.View());
}

bool MsxmlNode::HasChildNodes() {
  VARIANT_BOOL has = VARIANT_FALSE;
  ThrowIfDomFailed(m_node->hasChildNodes(&has));
  return has == VARIANT_TRUE;
}

DomNodeListPtr MsxmlNode::ChildNodes() {
  ComPtr<IXMLDOMNodeList> list;
  if (FAILED(m_node->get_childNodes(list.Out())) || !list) return nullptr;
  return std::make_unique<MsxmlNodeList>(std::move(list));
}

HRESULT MsxmlNode::SelectSingleNode(OleStringView path, DomNodePtr& found) {
  found.reset();
  ComPtr<IXMLDOMNode> current = m_node;
  HRESULT hr = S_OK;
  const bool selected = ForEachPathStep(path, [&](OleStringView step) {
    ComPtr<IXMLDOMNode> next;
    hr = FirstChildElementNamed(current.Get(), step, next);
    current = std::move(next);
    return hr == S_OK;
  });
  if (FAILED(hr)) return hr;
  if (!selected) return S_FALSE;
  found = Wrap(std::move(current));
  return S_OK;
}

HRESULT MsxmlNode::AppendChild(DomNode& child) {
  auto* node = dynamic_cast<MsxmlNode*>(&child);
  if (node == nullptr) return E_INVALIDARG;
  // Only elements take children (MSXML under Wine would let a text node take one).
  DOMNodeType type = NODE_INVALID;
  const HRESULT hr = m_node->get_nodeType(&type);
  if (FAILED(hr)) return hr;
  if (type != NODE_ELEMENT) return E_FAIL;
  ComPtr<IXMLDOMNode> appended;
  return m_node->appendChild(node->m_node.Get(), appended.Out());
}

DomNodePtr MsxmlNodeList::NextNode() {
  ComPtr<IXMLDOMNode> node;
  if (FAILED(m_list->nextNode(node.Out()))) return nullptr;
  return MsxmlNode::Wrap(std::move(node));
}

}  // namespace kestrune::platform
