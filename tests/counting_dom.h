// The target's DOM document, counting its loads.
#pragma once

#include <memory>

#include "dom_backends/platform_dom_document.h"
#include "engine/dom.h"

namespace kestrune::test {

class CountingDocument : public DomDocument {
 public:
  explicit CountingDocument(int& loads) : m_inner(CreatePlatformDomDocument()), m_loads(loads) {}
  bool LoadXml(OleStringView text) override {
    ++m_loads;
    return m_inner->LoadXml(text);
  }
  DomNodePtr FirstChild() override { return m_inner->FirstChild(); }
  DomNodePtr DocumentElement() override { return m_inner->DocumentElement(); }
  DomNodePtr CreateElement(OleStringView name) override { return m_inner->CreateElement(name); }

 private:
  DomDocumentPtr m_inner;
  int& m_loads;
};

}  // namespace kestrune::test
