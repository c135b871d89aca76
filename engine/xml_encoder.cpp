// XML text to WBXML: the Data content cut, the DOM load and the walk.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>

#include "engine/errors.h"
#include "engine/wbxml_converter.h"
#include "engine/wbxml_framing.h"

namespace kestrune {
namespace {

constexpr OleStringView kDataOpenTag = OLESTR("<Data>");
constexpr OleStringView kDataCloseTag = OLESTR("</Data>");
constexpr OleStringView kDataName = OLESTR("Data");

constexpr std::size_t kPlaceholderSlack = 512;

char Byte(BYTE value) { return static_cast<char>(value); }

// A text's length up to its first NUL, and where the first "<Data>" and the
// first "</Data>" before that NUL begin.
struct TextMarks {
  std::size_t length = 0;
  std::size_t open = OleStringView::npos;
  std::size_t close = OleStringView::npos;
};

// Both tags end in "a>", which other markup seldom holds. Blocks of kBlock
// units are tested for that pair or a NUL by a loop of fixed length, which
// the compiler vectorises; only the blocks that hold one are looked into.
constexpr std::size_t kBlock = 32;

// Whether one of the units at[1] .. at[kBlock] is a NUL or a ">" after "a".
bool BlockNeedsLook(const OLECHAR* at) {
  unsigned found = 0;
  for (std::size_t k = 1; k <= kBlock; ++k) {
    found |= (at[k] == 0) | ((at[k - 1] == OLECHAR('a')) & (at[k] == OLECHAR('>')));
  }
  return found != 0;
}

// Whether text holds tag so that it ends at position end.
bool EndsAt(OleStringView text, std::size_t end, OleStringView tag) {
  return end + 1 >= tag.size() && text.substr(end + 1 - tag.size(), tag.size()) == tag;
}

TextMarks ScanText(OleStringView text) {
  TextMarks marks;
  marks.length = text.size();
  for (std::size_t i = 0; i < text.size();) {
    if (i > 0 && i + kBlock <= text.size() && !BlockNeedsLook(text.data() + i - 1)) {
      i += kBlock;
      continue;
    }
    for (const std::size_t stop = std::min(text.size(), i + kBlock); i < stop; ++i) {
      if (text[i] == 0) {
        marks.length = i;
        return marks;
      }
      if (text[i] != OLECHAR('>')) continue;
      if (marks.open == OleStringView::npos && EndsAt(text, i, kDataOpenTag)) {
        marks.open = i + 1 - kDataOpenTag.size();
      } else if (marks.close == OleStringView::npos && EndsAt(text, i, kDataCloseTag)) {
        marks.close = i + 1 - kDataCloseTag.size();
      }
    }
  }
  return marks;
}

// Appends the body of a subtree to one buffer.
class BodyWriter final : public DomNodeVisitor {
 public:
  BodyWriter(CTagTable& table, std::int32_t dataLength, ByteString& out)
      : m_table(table), m_dataLength(dataLength), m_out(out) {}

  void Visit(DomNode& node) override {
    switch (node.Kind()) {
      case DomNodeKind::kText: WriteText(node); break;
      case DomNodeKind::kElement: WriteElement(node); break;
      case DomNodeKind::kOther: break;
    }
  }

 private:
  struct ElementName {
    BYTE token;
    bool isData;
  };
  struct NameSlot {
    const void* key = nullptr;
    ElementName name{};
  };
  // A small table with one place per hash of a key; a clash only costs a
  // fresh look-up.
  static constexpr unsigned kSlotBits = 6;
  static constexpr unsigned kSlotShift = 64 - kSlotBits;

  // The text goes straight to the output; its length is put in front after.
  void WriteText(DomNode& node) {
    m_out.push_back(Byte(wbxml::kOpaque));
    const std::size_t start = m_out.size();
    node.AppendTextUtf8(m_out);
    m_out.insert(start, wbxml::AppendMbUInt32(static_cast<std::int32_t>(m_out.size() - start)));
  }

  void WriteElement(DomNode& node) {
    const ElementName name = NameOf(node);
    if (m_dataLength > 0 && name.isData) {
      WritePlaceholder(name.token);
    } else if (node.HasChildNodes()) {
      m_out.push_back(Byte(name.token | wbxml::kContentFlag));
      node.ForEachChild(*this);
      m_out.push_back(Byte(wbxml::kEnd));
    } else {
      m_out.push_back(Byte(name.token));
    }
  }

  // The token of the element's name, which the table records, and whether
  // the name is "Data"; remembered by the node's name key.
  ElementName NameOf(DomNode& node) {
    const void* const key = node.NameKey();
    NameSlot* const slot = key == nullptr ? nullptr : &m_names[SlotOf(key)];
    if (slot != nullptr && slot->key == key) return slot->name;
    const OleString name = node.NodeName();
    const ElementName found{m_table.TokenOf(name), name == kDataName};
    if (slot != nullptr) *slot = NameSlot{key, found};
    return found;
  }

  static std::size_t SlotOf(const void* key) {
    constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15u;
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
    return static_cast<std::size_t>((bits * kMix) >> kSlotShift);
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
  std::array<NameSlot, std::size_t{1} << kSlotBits> m_names{};
};

}  // namespace

DomDocument* CWbxmlConverter::PrepareDocument(OleStringView xml, OleString* content) {
  try {
    if (m_pDocument == nullptr) return nullptr;
    const TextMarks marks = ScanText(xml);
    xml = xml.substr(0, marks.length);
    bool loaded = false;
    if (marks.open == OleStringView::npos || marks.close == OleStringView::npos) {
      loaded = m_pDocument->LoadXml(xml);
    } else {
      const std::size_t contentStart = marks.open + kDataOpenTag.size();
      const std::size_t close = marks.close;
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
    BodyWriter(*m_pTagTable, n, body).Visit(node);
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
      BodyWriter(*m_pTagTable, static_cast<std::int32_t>(content.size()), stream).Visit(*first);
    }
    if (out == nullptr) throw HResultException(E_POINTER);
    return BytesToVariant(reinterpret_cast<const BYTE*>(stream.data()), static_cast<std::int32_t>(stream.size()), out);
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory();
  }
}

}  // namespace kestrune
