// The target's DOM document wrapped so that a test can make single calls
// fail or throw, for the paths a well-behaved parser never takes.
#pragma once

#include <memory>
#include <utility>

#include "dom_backends/platform_dom_document.h"
#include "engine/dom.h"
#include "platform/errors.h"

namespace kestrune::test {

// Faults, switched on by naming the element they hit; an empty name hits nothing.
struct DomFaults {
  bool documentFirstChildThrows = false;  // and DocumentElement()
  OleString createElementThrows;          // CreateElement(name) raises _com_error
  OleString appendChildFails;             // appending an element of this name returns kAppendFailure
  OleString nodeNameThrows;               // NodeName() of an element of this name raises _com_error
  OleString nodeNameHidden;               // NodeName() of an element of this name reads "Hidden"
};

// Differs from the E_FAIL that the throwing faults carry, so a test can recognize a failed append.
// The high bit marks failure and does not fit a positive HRESULT, hence the cast.
constexpr HRESULT kAppendFailure = static_cast<HRESULT>(0x8000FFFFu);

// Owns the inner node and shares the faults. FirstChild(), ChildNodes() and SelectSingleNode()
// wrap the nodes they hand out, so a walk stays among wrappers, which AppendChild() relies on.
class FaultInjectingNode : public DomNode {
 public:
  FaultInjectingNode(DomNodePtr inner, std::shared_ptr<DomFaults> faults)
      : m_inner(std::move(inner)), m_faults(std::move(faults)) {}

  // Null stays null, because callers test for it to find a missing node or the end of a list. A
  // wrapper around null would pass that test and crash on its first call.
  static DomNodePtr Wrap(DomNodePtr inner, const std::shared_ptr<DomFaults>& faults) {
    if (inner == nullptr) return nullptr;
    return std::make_unique<FaultInjectingNode>(std::move(inner), faults);
  }

  DomNodePtr FirstChild() override { return Wrap(m_inner->FirstChild(), m_faults); }
  OleString NodeTypeString() override { return m_inner->NodeTypeString(); }
  OleString NodeName() override {
    OleString name = m_inner->NodeName();
    // Throwing is tested before hiding, so a name set for both throws.
    if (!m_faults->nodeNameThrows.empty() && name == m_faults->nodeNameThrows) throw _com_error(E_FAIL);
    if (!m_faults->nodeNameHidden.empty() && name == m_faults->nodeNameHidden) return OLESTR("Hidden");
    return name;
  }
  OleString Text() override { return m_inner->Text(); }
  bool HasChildNodes() override { return m_inner->HasChildNodes(); }
  DomNodeListPtr ChildNodes() override;
  HRESULT SelectSingleNode(OleStringView path, DomNodePtr& found) override {
    DomNodePtr inner;
    const HRESULT hr = m_inner->SelectSingleNode(path, inner);
    // Assigned whatever hr says, so a failed lookup also replaces what found held before.
    found = Wrap(std::move(inner), m_faults);
    return hr;
  }
  HRESULT AppendChild(DomNode& child) override {
    // The inner tree must receive its own node, not the wrapper. The cast is unchecked, so child
    // has to be a FaultInjectingNode.
    DomNode& innerChild = *static_cast<FaultInjectingNode&>(child).m_inner;
    // Asks the inner node for its name, so the two NodeName() faults have no effect here. The
    // early return leaves the tree unchanged.
    if (!m_faults->appendChildFails.empty() && innerChild.NodeName() == m_faults->appendChildFails) {
      return kAppendFailure;
    }
    return m_inner->AppendChild(innerChild);
  }

 private:
  DomNodePtr m_inner;
  std::shared_ptr<DomFaults> m_faults;
};

class FaultInjectingNodeList : public DomNodeList {
 public:
  FaultInjectingNodeList(DomNodeListPtr inner, std::shared_ptr<DomFaults> faults)
      : m_inner(std::move(inner)), m_faults(std::move(faults)) {}
  DomNodePtr NextNode() override { return FaultInjectingNode::Wrap(m_inner->NextNode(), m_faults); }

 private:
  DomNodeListPtr m_inner;
  std::shared_ptr<DomFaults> m_faults;
};

// Defined after FaultInjectingNodeList because make_unique needs that class complete, while the
// list itself needs Wrap().
inline DomNodeListPtr FaultInjectingNode::ChildNodes() {
  DomNodeListPtr inner = m_inner->ChildNodes();
  if (inner == nullptr) return nullptr;
  return std::make_unique<FaultInjectingNodeList>(std::move(inner), m_faults);
}

class FaultInjectingDocument : public DomDocument {
 public:
  FaultInjectingDocument(DomDocumentPtr inner, std::shared_ptr<DomFaults> faults)
      : m_inner(std::move(inner)), m_faults(std::move(faults)) {}

  bool LoadXml(OleStringView text) override { return m_inner->LoadXml(text); }
  DomNodePtr FirstChild() override {
    if (m_faults->documentFirstChildThrows) throw _com_error(E_FAIL);
    return FaultInjectingNode::Wrap(m_inner->FirstChild(), m_faults);
  }
  DomNodePtr DocumentElement() override {
    // Obeys the same flag as FirstChild(), so code meets the fault by whichever way it reaches the
    // root.
    if (m_faults->documentFirstChildThrows) throw _com_error(E_FAIL);
    return FaultInjectingNode::Wrap(m_inner->DocumentElement(), m_faults);
  }
  DomNodePtr CreateElement(OleStringView name) override {
    // Throws before the inner document is asked, so no element is created.
    if (!m_faults->createElementThrows.empty() && name == m_faults->createElementThrows) {
      throw _com_error(E_FAIL);
    }
    return FaultInjectingNode::Wrap(m_inner->CreateElement(name), m_faults);
  }

 private:
  DomDocumentPtr m_inner;
  std::shared_ptr<DomFaults> m_faults;
};

// A factory for engines whose document obeys faults.
inline DomDocumentFactory FaultInjectingDocuments(std::shared_ptr<DomFaults> faults) {
  // Each call wraps a fresh platform document, but they all obey the one faults object that the
  // lambda keeps alive.
  return [faults]() -> DomDocumentPtr {
    return std::make_unique<FaultInjectingDocument>(CreatePlatformDomDocument(), faults);
  };
}

}  // namespace kestrune::test
