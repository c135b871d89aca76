// The conversion engine: owns the tag table, the open-element stack and the
// DOM document, and carries every conversion, builder and reply reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/byte_array.h"
#include "engine/dom.h"
#include "engine/tag_table.h"
#include "platform/ole_string.h"

namespace kestrune {
namespace xml {
class TextDrain;
}

class CWbxmlConverter {
 public:
  // A document from createDocument; a null result leaves the engine without one.
  // The request builders store their byte arrays with storeByteArray (an
  // empty one stands for WriteByteArray).
  explicit CWbxmlConverter(const DomDocumentFactory& createDocument, ByteArrayStore storeByteArray = WriteByteArray);
  ~CWbxmlConverter();
  CWbxmlConverter(const CWbxmlConverter&) = delete;
  CWbxmlConverter& operator=(const CWbxmlConverter&) = delete;

  CTagTable* TagTable() { return m_pTagTable.get(); }
  DomDocument* Document() { return m_pDocument.get(); }
  const std::vector<std::string>& OpenElements() const { return m_openElements; }
  const ByteArrayStore& StoreByteArray() const { return m_storeByteArray; }

  // XML to WBXML, in xml_encoder.cpp. The document and the tag table stay
  // the engine's; bytes returned and byte arrays stored are the caller's.
  //
  // PrepareDocument: the engine's document loaded with xml, the content of
  // the first "<Data>" ... "</Data>" cut out into *content (with no content
  // given, such a pair fails); null on any failure, as it catches everything.
  DomDocument* PrepareDocument(OleStringView xml, OleString* content);
  // Where EncodeNode wrote the placeholder of one Data element: the first
  // in document order at path (element names from the encoded node, joined
  // by "/"), which is the element SelectSingleNode(path) on that node
  // selects. offset: the position of its first filler byte in the result;
  // kNone when no placeholder was written for such an element. written:
  // the placeholders written for all Data elements, that one among them.
  struct PlaceholderSpot {
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    OleStringView path;
    std::size_t offset = kNone;
    std::size_t written = 0;
  };
  // EncodeNode: the body bytes of node's subtree, every Data element a
  // placeholder of n filler bytes when n > 0. Raises the DOM error
  // exception, CAtlException(E_OUTOFMEMORY), and HResultException(E_FAIL)
  // without a tag table.
  ByteString EncodeNode(DomNode& node, std::int32_t n, PlaceholderSpot* spot = nullptr);
  // The node of a loaded document that a stream carries.
  enum class StreamRoot {
    // The builders', whose texts begin with their root: without one, E_FAIL.
    kFirstChild,
    // XmlToWbxml's: a declaration, comments and processing instructions
    // around it give no bytes; without one, the header alone.
    kDocumentElement,
  };
  // EncodeDocument, the encode step of XmlToWbxml and every builder: in
  // stream, the WBXML header and then EncodeNode of the root with data
  // length dataLength, the spot's offset counted from the header's first
  // byte. E_FAIL, stream untouched, for a dataLength beyond a signed 32-bit
  // count (no byte array could hold the stream). textLength, the length of
  // the text loaded, sizes the buffer. Raises as EncodeNode does.
  HRESULT EncodeDocument(DomDocument& document, StreamRoot root, std::size_t dataLength, std::size_t textLength,
                         ByteString& stream, PlaceholderSpot* spot = nullptr);
  // Whether a text's first "<Data>" ... "</Data>" content is cut out (its
  // length the data length), or makes the text fail.
  enum class DataCut { kAllowed, kRefused };
  // EncodeText: in stream, PrepareDocument of text (cut as told) and
  // EncodeDocument of its root with the cut content's length, the document
  // unloaded (see DomDocument::Unload) whatever the outcome. S_OK; E_FAIL
  // when no document is prepared or EncodeDocument fails; raises as
  // EncodeNode does. With a document that streams the text
  // (DocumentStreams) and a tag table, the stream is written as
  // the parser reads, with the same bytes and results and no tree (the
  // text's root is then its document element, which is the first child of
  // every builder's text).
  HRESULT EncodeText(OleStringView text, StreamRoot root, DataCut cut, ByteString& stream);
  // A call's use of the buffers that the engine keeps for a document's text
  // and for its stream, so that small calls allocate neither: lent empty,
  // and when the call is over emptied, or given back if they grew beyond
  // kKeptBufferBytes, so that the engine holds little between calls.
  static constexpr std::size_t kKeptBufferBytes = 64 * 1024;
  class KeptBuffers {
   public:
    explicit KeptBuffers(CWbxmlConverter& engine) noexcept : m_engine(engine) {}
    ~KeptBuffers();
    KeptBuffers(const KeptBuffers&) = delete;
    KeptBuffers& operator=(const KeptBuffers&) = delete;
    OleString& Text() { return m_engine.m_keptText; }
    ByteString& Stream() { return m_engine.m_keptStream; }

   private:
    CWbxmlConverter& m_engine;
  };
  // XmlToWbxml, behind ConvertToWBXML: EncodeText of the document element,
  // the Data content cut, then StoreByteString into *out. S_FALSE with the stream stored; E_FAIL, *out
  // untouched, without a tag table, when EncodeText fails, or when the
  // stream does not fit a byte array. Catches nothing: raises as EncodeNode
  // does, and E_POINTER for a null out.
  HRESULT XmlToWbxml(BSTR xml, VARIANT* out);
  // Whether the engine's document streams xml (DomDocument::ContentStream,
  // DomContentStream::Reads).
  bool DocumentStreams(OleStringView xml) {
    DomContentStream* const reader = m_pDocument == nullptr ? nullptr : m_pDocument->ContentStream();
    return reader != nullptr && reader->Reads(xml);
  }
  // StreamDocument: the text that PrepareDocument would load (cut as told),
  // read by the document's parser into the sink that sinkFor gives for the
  // cut content's length, with no tree (DomContentStream::Stream). True when
  // it loaded, the sink then told all of it; false when the document does
  // not stream, the text does not load, or sinkFor gives null. What the sink
  // or sinkFor throws leaves it.
  using SinkForCut = std::function<DomContentSink*(std::size_t cutLength)>;
  bool StreamDocument(OleStringView xml, DataCut cut, const SinkForCut& sinkFor);

  // WBXML to XML, in xml_decoder.cpp. The open-element stack never holds
  // more than kMaxOpenElements names, the depth a loadable document can
  // reach: a run that would open one more fails with E_FAIL and changes
  // nothing, and so does OpenElement (raising HResultException).
  //
  // WbxmlToXml: S_OK with the text in *xml, a new BSTR of the caller's, and,
  // given data, the last Data payload stored in it by BytesToVariant; E_FAIL,
  // changing nothing, without a tag table or for bytes that do not decode.
  // Raises CAtlException(E_OUTOFMEMORY), and E_POINTER for a null xml after
  // the stack and the payload are updated. OpenElement and CloseElement: one
  // step of a run, its tag text; empty without a tag table. EscapeXmlText:
  // the escaped text of count bytes from start.
  static constexpr std::size_t kMaxOpenElements = 256;
  HRESULT WbxmlToXml(const BYTE* bytes, std::int32_t count, VARIANT* data, BSTR* xml);
  // WbxmlToXml with the text lent to take as UTF-8, before anything changes:
  // what take throws leaves the stack and the payload as they were.
  using Utf8TextTaker = std::function<void(std::string_view utf8)>;
  HRESULT WbxmlToUtf8(const BYTE* bytes, std::int32_t count, VARIANT* data, const Utf8TextTaker& take);
  std::string OpenElement(BYTE token);
  std::string CloseElement();
  static std::string EscapeXmlText(const BYTE* bytes, std::int32_t start, std::int32_t count);

  // Request packages, in packages/, through the package steps of
  // packages/package_steps.h. S_FALSE with the package in *pvarWbxml, a
  // byte array of the caller's, written only on success (its former value is
  // not released); E_FAIL when the document text does not load or the
  // package cannot be stored. A null pvarWbxml raises E_POINTER. Each lets
  // go of the tree it loaded (DomDocument::Unload) before it returns.
  //
  // Execute and GetStatus (execute_package.cpp) catch every exception
  // themselves and return E_CAUGHT_EXCEPTION.
  HRESULT BuildExecutePackage(BSTR bstrXml, VARIANT* pvarWbxml);
  HRESULT BuildGetStatusPackage(ULONG dwID, VARIANT* pvarWbxml);
  // RequestData (request_data_package.cpp) and SupplyData
  // (supply_data_package.cpp) catch nothing: the DOM error exception and
  // CAtlException(E_OUTOFMEMORY) leave them.
  HRESULT BuildRequestDataPackage(BSTR bstrXml, ULONG dwID, VARIANT* pvarWbxml);
  // SupplyData carries at most dwMaxObjSize - kSupplyDataAllowance bytes of
  // *pvarData and leaves the rest in it (VT_EMPTY when none remain), adding
  // MoreData then. Also E_INVALIDARG for a dwMaxObjSize below the allowance
  // or a payload it cannot carry, DISP_E_ARRAYISLOCKED for a locked payload
  // array, E_FAIL without a SID, and a failing DOM call's code unchanged; a
  // null pvarData raises E_POINTER too. On every failure *pvarData and
  // *pvarWbxml are as they were. A call with the text and ID of an earlier
  // one builds its package from the bytes that call's encode kept around the
  // chunk, without a load: the document then keeps what it held.
  static constexpr ULONG kSupplyDataAllowance = 256;  // header, tags, ID and caller's XML
  HRESULT BuildSupplyDataPackage(BSTR bstrXml, ULONG dwID, ULONG dwMaxObjSize, VARIANT* pvarData, VARIANT* pvarWbxml);

  // Status reply reader, in packages/status_reply.cpp. Each call decodes the
  // reply on its own; each raises CAtlException(E_OUTOFMEMORY), and all but
  // ExtractData the DOM error exception. ReadTaskStatus, ReadTaskId and
  // ReadStatusReply let go of the tree they loaded before they return.
  //
  // LoadReply: the reply's first node, which belongs to the engine's
  // document until its next load; null when the bytes do not decode or the
  // text does not load. ReadTaskStatus: S_OK, with the progress value of the
  // task's first child other than ID stored in *value when it has one;
  // E_FAIL when the reply does not load, holds no Task, or a DOM call fails.
  // ReadTaskId: S_OK with the task's ID in *id; E_FAIL when the reply does
  // not load or holds no ID, and, unlike ReadTaskStatus, a failing DOM
  // call's code passed through. Both raise E_POINTER for a null out when a
  // value comes to be stored. ExtractData: S_OK, with the reply's last Data
  // payload stored in *data (BytesToVariant) when the bytes decode.
  DomNodePtr LoadReply(const BYTE* bytes, std::int32_t count);
  HRESULT ReadTaskStatus(const BYTE* bytes, std::int32_t count, ULONG* value);
  HRESULT ReadTaskId(const BYTE* bytes, std::int32_t count, ULONG* id);
  HRESULT ExtractData(const BYTE* bytes, std::int32_t count, VARIANT* data);
  // GetStatus: ReadTaskStatus, ReadTaskId, WbxmlToXml and ExtractData in
  // turn, up to the first failure. Given progressRead, sets it when a
  // progress value was stored.
  HRESULT ReadStatusReply(const BYTE* bytes, std::int32_t count, ULONG* id, ULONG* value, BSTR* xml, VARIANT* data,
                          bool* progressRead = nullptr);

  // What calls keep for later calls, each defined in the one file that uses
  // it, and made by MakePrivateState there, which gives it the function that
  // frees it: no other file, the engine's destructor included, needs to see
  // it whole, and packages/ can keep its own without the engine reaching up.
  template <typename State>
  using PrivateState = std::unique_ptr<State, void (*)(State*)>;
  template <typename State>
  static PrivateState<State> MakePrivateState() {
    return PrivateState<State>(new State(), [](State* state) { delete state; });
  }
  // The decoder's, in xml_decoder.cpp.
  struct DecoderState;
  // What SupplyData keeps of its last package, in packages/supply_data_memo.h.
  struct SupplyDataMemo;
  using SupplyDataMemoPtr = PrivateState<SupplyDataMemo>;
  // The block SupplyData's next package takes, in packages/supply_data_block.h.
  struct SupplyDataBlock;
  using SupplyDataBlockPtr = PrivateState<SupplyDataBlock>;

 private:
  HRESULT StreamToWbxml(OleStringView xml, DataCut cut, ByteString& stream);
  // One run of the decoder: its UTF-8 text, sent to drain as the buffer
  // fills when one is given, what is left of it lent to take.
  HRESULT DecodeRun(const BYTE* bytes, std::int32_t count, VARIANT* data, xml::TextDrain* drain,
                    const Utf8TextTaker& take);

  DecoderState& DecoderStateFor(const CTagTable& table);

  std::unique_ptr<CTagTable> m_pTagTable;
  std::vector<std::string> m_openElements;
  DomDocumentPtr m_pDocument;
  ByteArrayStore m_storeByteArray;
  PrivateState<DecoderState> m_pDecoderState{nullptr, nullptr};
  SupplyDataMemoPtr m_pSupplyDataMemo{nullptr, nullptr};
  OleString m_keptText;
  ByteString m_keptStream;
  SupplyDataBlockPtr m_pSupplyDataBlock{nullptr, nullptr};
};

}  // namespace kestrune
