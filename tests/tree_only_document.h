// The target's DOM document without its stream (DomDocument::ContentStream):
// an engine made with CreateTreeOnlyDocument converts XML by loading the tree
// and walking it, as the MSXML build does, so that a test or fuzzer can hold
// the stream against that walk.
#pragma once

#include <memory>
#include <utility>

#include "dom_backends/platform_dom_document.h"
#include "engine/dom.h"

namespace kestrune::test {

class TreeOnlyDocument final : public DomDocument {
 public:
  explicit TreeOnlyDocument(DomDocumentPtr inner) : m_inner(std::move(inner)) {}
  bool LoadXml(OleStringView text) override { return m_inner->LoadXml(text); }
  DomNodePtr FirstChild() override { return m_inner->FirstChild(); }
  DomNodePtr DocumentElement() override { return m_inner->DocumentElement(); }
  DomNodePtr CreateElement(OleStringView name) override { return m_inner->CreateElement(name); }
  void Unload() override { m_inner->Unload(); }

 private:
  DomDocumentPtr m_inner;
};

inline DomDocumentPtr CreateTreeOnlyDocument() {
  DomDocumentPtr inner = CreatePlatformDomDocument();
  return inner == nullptr ? nullptr : std::make_unique<TreeOnlyDocument>(std::move(inner));
}

}  // namespace kestrune::test
