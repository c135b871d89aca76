// The conversion engine: owns the tag table, the open-element stack and the
// DOM document, and carries every conversion, builder and reply reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/byte_array.h"
#include "engine/dom.h"
#include "engine/tag_table.h"
#include "platform/ole_string.h"

namespace kestrune {

class CWbxmlConverter {
 public:
  // A document from createDocument; a null result leaves the engine without one.
  explicit CWbxmlConverter(const DomDocumentFactory& createDocument);
  ~CWbxmlConverter();
  CWbxmlConverter(const CWbxmlConverter&) = delete;
  CWbxmlConverter& operator=(const CWbxmlConverter&) = delete;

  CTagTable* TagTable() { return m_pTagTable.get(); }
  DomDocument* Document() { return m_pDocument.get(); }
  const std::vector<std::string>& OpenElements() const { return m_openElements; }

  // XML to WBXML.
  DomDocument* PrepareDocument(OleStringView xml, OleString* content);
  // Where EncodeNode wrote the placeholder of one Data element: the first
  // in document order at path (element names from the encoded node, joined
  // by "/"), which is the element SelectSingleNode(path) on that node
  // selects. offset: the position of its first filler byte in the result;
  // kNone when no placeholder was written for such an element.
  struct PlaceholderSpot {
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    OleStringView path;
    std::size_t offset = kNone;
  };
  ByteString EncodeNode(DomNode& node, std::int32_t n, PlaceholderSpot* spot = nullptr);
  HRESULT XmlToWbxml(BSTR xml, VARIANT* out);

  // WBXML to XML. The open-element stack never holds more than
  // kMaxOpenElements names, the depth a loadable document can reach: a run
  // that would open one more fails with E_FAIL and changes nothing, and so
  // does OpenElement (raising HResultException).
  static constexpr std::size_t kMaxOpenElements = 256;
  HRESULT WbxmlToXml(const BYTE* bytes, std::int32_t count, VARIANT* data, BSTR* xml);
  std::string OpenElement(BYTE token);
  std::string CloseElement();
  static std::string EscapeXmlText(const BYTE* bytes, std::int32_t start, std::int32_t count);

  // Request packages.
  HRESULT BuildExecutePackage(BSTR bstrXml, VARIANT* pvarWbxml);
  HRESULT BuildGetStatusPackage(ULONG dwID, VARIANT* pvarWbxml);
  HRESULT BuildRequestDataPackage(BSTR bstrXml, ULONG dwID, VARIANT* pvarWbxml);
  HRESULT BuildSupplyDataPackage(BSTR bstrXml, ULONG dwID, ULONG dwMaxObjSize,
                                 VARIANT* pvarData, VARIANT* pvarWbxml);

  // Status reply reader.
  DomNodePtr LoadReply(const BYTE* bytes, std::int32_t count);
  HRESULT ReadTaskStatus(const BYTE* bytes, std::int32_t count, ULONG* value);
  HRESULT ReadTaskId(const BYTE* bytes, std::int32_t count, ULONG* id);
  HRESULT ExtractData(const BYTE* bytes, std::int32_t count, VARIANT* data);
  // GetStatus: ReadTaskStatus, ReadTaskId, WbxmlToXml and ExtractData in turn, up to the first failure.
  HRESULT ReadStatusReply(const BYTE* bytes, std::int32_t count, ULONG* id, ULONG* value, BSTR* xml, VARIANT* data);

 private:
  std::unique_ptr<CTagTable> m_pTagTable;
  std::vector<std::string> m_openElements;
  DomDocumentPtr m_pDocument;
};

}  // namespace kestrune
