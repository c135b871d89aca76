// Nodes and child lists of a libxml2 document.
//
// Lifetime: a handle to a node of a loaded tree is a plain pointer; it must
// not be used once its document is reloaded or destroyed, though destroying
// the handle is always safe. An element from CreateElement belongs to its
// handle, and is freed with it, until it is appended; it holds no reference to
// the document, so it may outlive it.
#pragma once

#include <libxml/tree.h>

#include "dom_backends/libxml2/libxml2_holders.h"
#include "engine/dom.h"

namespace kestrune::dom_backend {

class Libxml2Node final : public DomNode {
 public:
  explicit Libxml2Node(xmlNode* node) noexcept : m_node(node) {}
  // A handle for node of a tree, or null when there is none.
  static DomNodePtr Wrap(xmlNode* node);
  // A handle that owns a new element outside any tree.
  static DomNodePtr Own(XmlNodeHolder element);

  DomNodePtr FirstChild() override { return Wrap(m_node->children); }
  OleString NodeTypeString() override;
  DomNodeKind Kind() override;
  OleString NodeName() override;
  const void* NameKey() override;
  OleString Text() override;
  void AppendTextUtf8(ByteString& out) override;
  bool HasChildNodes() override { return m_node->children != nullptr; }
  DomNodeListPtr ChildNodes() override;
  void ForEachChild(DomNodeVisitor& visitor) override;
  HRESULT SelectSingleNode(OleStringView path, DomNodePtr& found) override;
  HRESULT AppendChild(DomNode& child) override;

 private:
  xmlNode* m_node;
  XmlNodeHolder m_detached;  // m_node while this handle owns it
};

class Libxml2NodeList final : public DomNodeList {
 public:
  explicit Libxml2NodeList(xmlNode* first) noexcept : m_next(first) {}
  DomNodePtr NextNode() override;

 private:
  xmlNode* m_next;
};

}  // namespace kestrune::dom_backend
