// The DOM parser as the engine sees it. One backend per target lives in
// dom_backends/: MSXML 3.0 on Windows, libxml2 on Linux. Both give the same tree
// for the same text:
//  - whitespace-only text nodes are dropped unless xml:space="preserve" applies;
//  - a text node's Text() is its characters as parsed, references resolved;
//    an element's Text() is the text of its descendants;
//  - NodeTypeString() names kinds as MSXML does ("element", "text", "comment",
//    "cdatasection", "processinginstruction", ...);
//  - SelectSingleNode walks child elements by exact name, one "/" step at a
//    time; no path language is evaluated;
//  - a text with a DOCTYPE, or nested deeper than 256, does not load, and no
//    external entity or DTD is ever fetched.
// Calls documented as throwing raise _com_error when the parser fails.
// A handle to a node of a loaded tree must not be used once its document is
// reloaded or destroyed, though destroying the handle is always safe; an
// element from CreateElement belongs to its handle until it is appended.
#pragma once

#include <functional>
#include <memory>

#include "engine/dom_content.h"
#include "engine/utf8.h"
#include "platform/ole_string.h"

namespace kestrune {

class DomNode;
using DomNodePtr = std::unique_ptr<DomNode>;

class DomNodeList {
 public:
  virtual ~DomNodeList() = default;
  // The next child in document order, or null after the last.
  virtual DomNodePtr NextNode() = 0;
};
using DomNodeListPtr = std::unique_ptr<DomNodeList>;

// The kinds of node that a walk tells apart.
enum class DomNodeKind { kElement, kText, kCdataSection, kOther };

class DomNodeVisitor {
 public:
  // child is lent for the call only; the visit must not change the tree.
  virtual void Visit(DomNode& child) = 0;

 protected:
  ~DomNodeVisitor() = default;
};

class DomNode {
 public:
  virtual ~DomNode() = default;
  // First child in document order, or null; throws.
  virtual DomNodePtr FirstChild() = 0;
  // Throws.
  virtual OleString NodeTypeString() = 0;
  // What NodeTypeString() names: "element", "text", "cdatasection" or
  // another kind; throws.
  virtual DomNodeKind Kind() {
    const OleString type = NodeTypeString();
    if (type == OLESTR("element")) return DomNodeKind::kElement;
    if (type == OLESTR("text")) return DomNodeKind::kText;
    if (type == OLESTR("cdatasection")) return DomNodeKind::kCdataSection;
    return DomNodeKind::kOther;
  }
  // The element's name as written; throws.
  virtual OleString NodeName() = 0;
  // Null, or a key that two elements of one unchanged tree share only if
  // their NodeName()s are equal, so that a walk can remember what it made of
  // a name.
  virtual const void* NameKey() { return nullptr; }
  // Throws.
  virtual OleString Text() = 0;
  // Appends the UTF-8 form of Text() to out, an unpaired surrogate becoming
  // U+FFFD; throws.
  virtual void AppendTextUtf8(ByteString& out) { AppendUtf8(Text(), out); }
  // Throws.
  virtual bool HasChildNodes() = 0;
  // The children in document order, attributes not among them; null on failure.
  virtual DomNodeListPtr ChildNodes() = 0;
  // Visits each of ChildNodes() in turn; none when that fails.
  virtual void ForEachChild(DomNodeVisitor& visitor) {
    if (DomNodeListPtr children = ChildNodes()) {
      while (DomNodePtr child = children->NextNode()) visitor.Visit(*child);
    }
  }
  // ForEachChild, letting each child go, with its subtree, once its visit is
  // over: the caller uses none of them again, and the tree's memory comes
  // back while it is still in the cache. A backend may keep them (the default).
  virtual void ForEachChildReleasing(DomNodeVisitor& visitor) { ForEachChild(visitor); }
  // First match of an exact-name child walk ("A/B/C"); S_OK with a node,
  // S_FALSE with null when nothing matches, or a failure code.
  virtual HRESULT SelectSingleNode(OleStringView path, DomNodePtr& found) = 0;
  // Makes child the last child of this node.
  virtual HRESULT AppendChild(DomNode& child) = 0;
};

class DomDocument {
 public:
  virtual ~DomDocument() = default;
  // True if the text (up to its first NUL) was well-formed and now fills the
  // document, replacing its former content. On false the document stays usable.
  // May throw CAtlException(E_OUTOFMEMORY) when the parser ran out of memory.
  virtual bool LoadXml(OleStringView text) = 0;
  // First child of the document; an XML declaration counts as a
  // processing-instruction node named "xml". Throws.
  virtual DomNodePtr FirstChild() = 0;
  // The document element: the one element among the document's children,
  // whatever declaration, comments and processing instructions stand before
  // or after it; null when nothing is loaded. Throws. The default suits a
  // document whose first child is its element.
  virtual DomNodePtr DocumentElement() { return FirstChild(); }
  // A new element outside the tree; throws.
  virtual DomNodePtr CreateElement(OleStringView name) = 0;
  // Lets go of the loaded tree, whose nodes the caller no longer uses, to
  // give its memory back now; the next load replaces it anyway. A backend may
  // keep it (the default); FirstChild() is null when it does not.
  virtual void Unload() {}
  // The document's parser read as it goes, or null when it cannot be.
  virtual DomContentStream* ContentStream() { return nullptr; }
};
using DomDocumentPtr = std::unique_ptr<DomDocument>;

// Unloads a document when it leaves scope: a call that loads one for its own
// use keeps nothing of the tree between calls. Declared before any handle to
// a node of it, so that those go first; a null document is left alone.
class ScopedUnload {
 public:
  explicit ScopedUnload(DomDocument* document) noexcept : m_document(document) {}
  ~ScopedUnload() {
    if (m_document != nullptr) m_document->Unload();
  }
  ScopedUnload(const ScopedUnload&) = delete;
  ScopedUnload& operator=(const ScopedUnload&) = delete;

 private:
  DomDocument* const m_document;
};

// Makes a document, or null when the parser is not available.
using DomDocumentFactory = std::function<DomDocumentPtr()>;

}  // namespace kestrune
