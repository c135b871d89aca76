// XML text to WBXML: the Data content cut, the DOM load and the walk.
#include <cstddef>
#include <iterator>
#include <new>

#include "engine/errors.h"
#include "engine/utf8.h"
#include "engine/wbxml_converter.h"
#include "engine/wbxml_framing.h"

namespace kestrune {
namespace {

constexpr OleStringView kDataOpenTag = OLESTR("<Data>");
constexpr OleStringView kDataCloseTag = OLESTR("</Data>");
constexpr OleStringView kDataName = OLESTR("Data");
constexpr OleStringView kTextNode = OLESTR("text");
constexpr OleStringView kElementNode = OLESTR("element");

constexpr std::size_t kPlaceholderSlack = 512;

char Byte(BYTE value) { return static_cast<char>(value); }

// Where the first "<Data>" and the first "</Data>" of a text begin.
struct DataTags {
  std::size_t open = OleStringView::npos;
  std::size_t close = OleStringView::npos;
};

DataTags FindDataTags(OleStringView text) {
  DataTags found;
  for (std::size_t i = text.find(OLECHAR('<')); i != OleStringView::npos; i = text.find(OLECHAR('<'), i + 1)) {
    const OleStringView rest = text.substr(i);
    if (found.open == OleStringView::npos && rest.substr(0, kDataOpenTag.size()) == kDataOpenTag) {
      found.open = i;
    } else if (found.close == OleStringView::npos && rest.substr(0, kDataCloseTag.size()) == kDataCloseTag) {
      found.close = i;
    }
    if (found.open != OleStringView::npos && found.close != OleStringView::npos) break;
  }
  return found;
}

// Appends the body of a subtree to one buffer.
class BodyWriter {
 public:
  BodyWriter(CTagTable& table, std::int32_t dataLength, ByteString& out)
      : m_table(table), m_dataLength(dataLength), m_out(out) {}

  void Write(DomNode& node) {
    const OleString type = node.NodeTypeString();
    if (type == kTextNode) {
      WriteText(node);
    } else if (type == kElementNode) {
      WriteElement(node);
    }
  }

 private:
  void WriteText(DomNode& node) {
    const OleString text = node.Text();
    const std::size_t length = Utf8Length(text);
    m_out.push_back(Byte(wbxml::kOpaque));
    m_out += wbxml::AppendMbUInt32(static_cast<std::int32_t>(length));
    const std::size_t start = m_out.size();
    m_out.resize(start + length);
    ConvertUtf16ToUtf8(text, &m_out[start]);
  }

  void WriteElement(DomNode& node) {
    const OleString name = node.NodeName();
    const BYTE token = m_table.TokenOf(name);
    if (m_dataLength > 0 && name == kDataName) {
      WritePlaceholder(token);
    } else if (node.HasChildNodes()) {
      m_out.push_back(Byte(token | wbxml::kContentFlag));
      if (DomNodeListPtr children = node.ChildNodes()) {
        while (DomNodePtr child = children->NextNode()) Write(*child);
      }
      m_out.push_back(Byte(wbxml::kEnd));
    } else {
      m_out.push_back(Byte(token));
    }
  }

  // The element with one OPAQUE of m_dataLength filler bytes.
  void WritePlaceholder(BYTE token) {
    m_out.push_back(Byte(token | wbxml::kContentFlag));
    m_out.push_back(Byte(wbxml::kOpaque));
    m_out += wbxml::AppendMbUInt32(m_dataLength);
    m_out.append(static_cast<std::size_t>(m_dataLength), Byte(wbxml::kPlaceholderFiller));
    m_out.push_back(Byte(wbxml::kEnd));
  }

  CTagTable& m_table;
  const std::int32_t m_dataLength;
  ByteString& m_out;
};

}  // namespace

DomDocument* CWbxmlConverter::PrepareDocument(OleStringView xml, OleString* content) {
  try {
    if (m_pDocument == nullptr) return nullptr;
    xml = xml.substr(0, xml.find(OLECHAR(0)));
    const DataTags tags = FindDataTags(xml);
    bool loaded = false;
    if (tags.open == OleStringView::npos || tags.close == OleStringView::npos) {
      loaded = m_pDocument->LoadXml(xml);
    } else {
      const std::size_t contentStart = tags.open + kDataOpenTag.size();
      const std::size_t close = tags.close;
      if (close < contentStart || content == nullptr) return nullptr;
      content->assign(xml.substr(contentStart, close - contentStart));
      OleString text;
      text.reserve(contentStart + (xml.size() - close));
      text.append(xml.substr(0, contentStart)).append(xml.substr(close));
      loaded = m_pDocument->LoadXml(text);
    }
    // A failed load leaves the document usable for the next text.
    return loaded ? m_pDocument.get() : nullptr;
  } catch (...) {
    return nullptr;
  }
}

ByteString CWbxmlConverter::EncodeNode(DomNode& node, std::int32_t n) {
  if (m_pTagTable == nullptr) throw HResultException(E_FAIL);
  try {
    ByteString body;
    // A placeholder dominates the size: room for it, the framing around it
    // and a header put in front, so the buffer grows no more.
    if (n > 0) body.reserve(static_cast<std::size_t>(n) + kPlaceholderSlack);
    BodyWriter(*m_pTagTable, n, body).Write(node);
    return body;
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory();
  }
}

HRESULT CWbxmlConverter::XmlToWbxml(BSTR xml, VARIANT* out) {
  if (m_pTagTable == nullptr) return E_FAIL;
  const OleStringView text = ViewOf(xml);
  OleString content;
  DomDocument* document = PrepareDocument(text, &content);
  if (document == nullptr) return E_FAIL;
  try {
    ByteString stream;
    // The body is rarely longer than the text.
    stream.reserve(wbxml::kHeaderSize + text.size());
    stream.assign(std::begin(wbxml::kHeader), std::end(wbxml::kHeader));
    if (DomNodePtr first = document->FirstChild()) {
      BodyWriter(*m_pTagTable, static_cast<std::int32_t>(content.size()), stream).Write(*first);
    }
    if (out == nullptr) throw HResultException(E_POINTER);
    return BytesToVariant(reinterpret_cast<const BYTE*>(stream.data()), static_cast<std::int32_t>(stream.size()), out);
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory();
  }
}

}  // namespace kestrune
