// Nodes and child lists of an MSXML 3.0 document. MSXML counts references
// itself, so a handle may outlive its document or the document's next load.
#pragma once

#include <msxml2.h>

#include "engine/dom.h"
#include "platform/com_ptr.h"

namespace kestrune::platform {

class MsxmlNode final : public DomNode {
 public:
  explicit MsxmlNode(ComPtr<IXMLDOMNode> node) noexcept : m_node(std::move(node)) {}
  // A handle for node, or null when there is none.
  static DomNodePtr Wrap(ComPtr<IXMLDOMNode> node);
  // The first child of node, or null; throws _com_error.
  static DomNodePtr FirstChildOf(IXMLDOMNode* node);

  DomNodePtr FirstChild() override { return FirstChildOf(m_node.Get()); }
  OleString NodeTypeString() override;
  DomNodeKind Kind() override;
  OleString NodeName() override;
  OleString Text() override;
  bool HasChildNodes() override;
  DomNodeListPtr ChildNodes() override;
  HRESULT SelectSingleNode(OleStringView path, DomNodePtr& found) override;
  HRESULT AppendChild(DomNode& child) override;

 private:
  // Throws _com_error.
  DOMNodeType NodeType();

  ComPtr<IXMLDOMNode> m_node;
};

class MsxmlNodeList final : public DomNodeList {
 public:
  explicit MsxmlNodeList(ComPtr<IXMLDOMNodeList> list) noexcept : m_list(std::move(list)) {}
  DomNodePtr NextNode() override;

 private:
  ComPtr<IXMLDOMNodeList> m_list;
};

}  // namespace kestrune::platform
