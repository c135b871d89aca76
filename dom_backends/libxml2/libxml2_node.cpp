#include "dom_backends/libxml2/libxml2_node.h"

#include <memory>
#include <optional>
#include <string_view>

#include "dom_backends/element_path.h"
#include "dom_backends/libxml2/libxml2_element_text.h"
#include "dom_backends/node_type_strings.h"
#include "engine/utf8.h"

namespace kestrune::dom_backend {
namespace {

// Whether the element's name as written (prefix:local, or local alone) is name.
bool NameIs(const xmlNode& element, std::string_view name) {
  const std::string_view local = Utf8View(element.name);
  if (element.ns == nullptr || element.ns->prefix == nullptr) return name == local;
  const std::string_view prefix = Utf8View(element.ns->prefix);
  return name.size() == prefix.size() + 1 + local.size() && name.substr(0, prefix.size()) == prefix &&
         name[prefix.size()] == ':' && name.substr(prefix.size() + 1) == local;
}

// Visits parent's child elements named name in order until visit returns true.
template <typename Visit>
HRESULT ChildElementsNamed(xmlNode* parent, std::string_view name, Visit visit) {
  for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE && NameIs(*child, name) && visit(child)) return S_OK;
  }
  return S_FALSE;
}

bool IsSelfOrAncestor(const xmlNode& candidate, const xmlNode& node) {
  for (const xmlNode* up = &node; up != nullptr; up = up->parent) {
    if (up == &candidate) return true;
  }
  return false;
}

// Makes child the last child of parent. Linked here because xmlAddChild
// merges a text child into a text neighbour and frees it.
void LinkAsLastChild(xmlNode& parent, xmlNode& child) {
  xmlUnlinkNode(&child);
  if (child.doc != parent.doc) xmlSetTreeDoc(&child, parent.doc);
  child.parent = &parent;
  child.prev = parent.last;
  child.next = nullptr;
  if (parent.last != nullptr) {
    parent.last->next = &child;
  } else {
    parent.children = &child;
  }
  parent.last = &child;
}

}  // namespace

DomNodePtr Libxml2Node::Wrap(xmlNode* node) {
  if (node == nullptr) return nullptr;
  return std::make_unique<Libxml2Node>(node);
}

DomNodePtr Libxml2Node::Own(XmlNodeHolder element) {
  auto handle = std::make_unique<Libxml2Node>(element.get());
  handle->m_detached = std::move(element);
  return handle;
}

OleString Libxml2Node::NodeTypeString() { return NodeTypeStringOf(m_node->type); }

DomNodeKind Libxml2Node::Kind() { return NodeKindOf(m_node->type); }

OleString Libxml2Node::NodeName() {
  switch (m_node->type) {
    case XML_ELEMENT_NODE: {
      OleString name;
      if (m_node->ns != nullptr && m_node->ns->prefix != nullptr) {
        AppendUtf16(Utf8View(m_node->ns->prefix), name);
        name.push_back(OLECHAR(':'));
      }
      AppendUtf16(Utf8View(m_node->name), name);
      return name;
    }
    case XML_TEXT_NODE: return OLESTR("#text");
    case XML_CDATA_SECTION_NODE: return OLESTR("#cdata-section");
    case XML_COMMENT_NODE: return OLESTR("#comment");
    case XML_DOCUMENT_NODE: return OLESTR("#document");
    case XML_DOCUMENT_FRAG_NODE: return OLESTR("#document-fragment");
    default: return FromUtf8(Utf8View(m_node->name));
  }
}

// The name string itself: the parser keeps one copy of each name, and a
// prefix would be a second string.
const void* Libxml2Node::NameKey() {
  const bool unprefixed = m_node->ns == nullptr || m_node->ns->prefix == nullptr;
  return m_node->type == XML_ELEMENT_NODE && unprefixed ? m_node->name : nullptr;
}

OleString Libxml2Node::Text() {
  ByteString utf8;
  AppendTextUtf8(utf8);
  return FromUtf8(utf8);
}

// The tree's strings are well-formed UTF-8 (the parser admits nothing else),
// so they are already the UTF-8 form of Text().
void Libxml2Node::AppendTextUtf8(ByteString& out) {
  switch (m_node->type) {
    case XML_ELEMENT_NODE: out += ElementText(*m_node); break;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: out += Utf8View(m_node->content); break;
    default: break;
  }
}

DomNodeListPtr Libxml2Node::ChildNodes() { return std::make_unique<Libxml2NodeList>(m_node->children); }

// One handle on the stack per child, none from the heap.
void Libxml2Node::ForEachChild(DomNodeVisitor& visitor) {
  for (xmlNode* child = m_node->children; child != nullptr; child = child->next) {
    Libxml2Node handle(child);
    visitor.Visit(handle);
  }
}

HRESULT Libxml2Node::SelectSingleNode(OleStringView path, DomNodePtr& found) {
  found.reset();
  const ByteString utf8 = ToUtf8(path);
  // A path with an unpaired surrogate cannot name an element exactly.
  if (FromUtf8(utf8) != path) return S_FALSE;
  std::optional<xmlNode*> selected;
  const HRESULT hr = SelectFirstMatch(
      m_node, std::string_view(utf8),
      [](xmlNode* parent, std::string_view step, auto visit) { return ChildElementsNamed(parent, step, visit); },
      selected);
  if (hr != S_OK) return hr;
  found = Wrap(*selected);
  return S_OK;
}

HRESULT Libxml2Node::AppendChild(DomNode& child) {
  auto* node = dynamic_cast<Libxml2Node*>(&child);
  if (node == nullptr) return E_INVALIDARG;
  xmlNode& moved = *node->m_node;
  // Only elements take children; a node of another document keeps strings
  // of that document; a node cannot go below itself.
  if (m_node->type != XML_ELEMENT_NODE || (moved.doc != nullptr && moved.doc != m_node->doc) ||
      IsSelfOrAncestor(moved, *m_node)) {
    return E_FAIL;
  }
  LinkAsLastChild(*m_node, moved);
  static_cast<void>(node->m_detached.release());  // the tree owns it now
  return S_OK;
}

DomNodePtr Libxml2NodeList::NextNode() {
  xmlNode* const node = m_next;
  if (node != nullptr) m_next = node->next;
  return Libxml2Node::Wrap(node);
}

}  // namespace kestrune::dom_backend
