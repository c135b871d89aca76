// Nodes and child lists of an MSXML 3.0 document. MSXML counts references
// itself, so a handle may outlive its document or the document's next load.
//
// The document is loaded with every white space character kept; the handles
// pass over whitespace-only text nodes unless xml:space="preserve" applies,
// so that the tree is the one the libxml2 backend keeps. Each handle carries
// the xml:space setting around its node down from the handle it came from.
#pragma once

#include <msxml2.h>

#include <cstdint>
#include <optional>

#include "engine/dom.h"
#include "platform/automation_holders.h"
#include "platform/com_ptr.h"

namespace kestrune::dom_backend {

// The xml:space setting around a node.
struct SpaceContext {
  // The document's text may hold an xml:space attribute (otherwise none is read).
  bool attributesPossible = false;
  // xml:space="preserve" applies to the node's parent.
  bool preserve = false;
};

// A node as a walk read it: its type, and its characters once read.
struct MsxmlNodeRead {
  ComPtr<IXMLDOMNode> node;
  DOMNodeType type = NODE_INVALID;
  std::optional<UniqueBstr> characters;
};

// To be called whenever a tree may change, so that what handles remember of
// their children is read again.
void NoteTreeChange() noexcept;

class MsxmlNode final : public DomNode {
 public:
  // A handle for a node read below a parent in enclosing.
  MsxmlNode(MsxmlNodeRead read, SpaceContext enclosing) noexcept : m_read(std::move(read)), m_enclosing(enclosing) {}
  // The first child of parent that the handles show, or null; throws.
  static DomNodePtr FirstChildOf(IXMLDOMNode* parent, SpaceContext children);

  DomNodePtr FirstChild() override;
  OleString NodeTypeString() override;
  DomNodeKind Kind() override;
  OleString NodeName() override;
  OleString Text() override;
  void AppendTextUtf8(ByteString& out) override;
  bool HasChildNodes() override;
  DomNodeListPtr ChildNodes() override;
  void ForEachChild(DomNodeVisitor& visitor) override;
  HRESULT SelectSingleNode(OleStringView path, DomNodePtr& found) override;
  HRESULT AppendChild(DomNode& child) override;

  // The next sibling in the document, shown or not; throws.
  ComPtr<IXMLDOMNode> NextSibling() const;

 private:
  // Whether xml:space="preserve" applies to the node; throws.
  bool Preserves();
  SpaceContext ChildContext() { return {m_enclosing.attributesPossible, Preserves()}; }
  // The first child shown, read again unless HasChildNodes read it since the
  // last change of any tree; throws.
  std::optional<MsxmlNodeRead> TakeFirstShown();
  // The node's name, read once; throws.
  OleStringView Name();

  MsxmlNodeRead m_read;
  std::optional<UniqueBstr> m_name;
  SpaceContext m_enclosing;
  std::optional<bool> m_preserves;
  std::optional<MsxmlNodeRead> m_firstShown;
  std::uint64_t m_firstShownAt = 0;
};

class MsxmlNodeList final : public DomNodeList {
 public:
  MsxmlNodeList(ComPtr<IXMLDOMNode> first, SpaceContext enclosing) noexcept
      : m_next(std::move(first)), m_enclosing(enclosing) {}
  // Throws.
  DomNodePtr NextNode() override;

 private:
  ComPtr<IXMLDOMNode> m_next;
  SpaceContext m_enclosing;
};

}  // namespace kestrune::dom_backend
