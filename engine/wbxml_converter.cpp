#include "engine/wbxml_converter.h"

#include <new>
#include <utility>

namespace kestrune {

CWbxmlConverter::CWbxmlConverter(const DomDocumentFactory& createDocument, ByteArrayStore storeByteArray)
    : m_storeByteArray(storeByteArray ? std::move(storeByteArray) : ByteArrayStore(WriteByteArray)) {
  try {
    m_pTagTable = std::make_unique<CTagTable>();
  } catch (...) {
    // Without a table every operation that needs one reports failure.
  }
  try {
    m_pDocument = createDocument();
  } catch (...) {
    // Without a document every operation that parses XML reports failure.
  }
}

CWbxmlConverter::~CWbxmlConverter() = default;

}  // namespace kestrune
