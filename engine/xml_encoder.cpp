// XML text to WBXML: the Data content cut, then the DOM load and the walk,
// or the parser read straight into the writer when the document streams.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/wbxml_body_writer.h"
#include "engine/wbxml_converter.h"
#include "engine/wbxml_framing.h"
#include "platform/errors.h"

namespace kestrune {
namespace {

constexpr OleStringView kDataOpenTag = OLESTR("<Data>");
constexpr OleStringView kDataCloseTag = OLESTR("</Data>");
constexpr OLECHAR kByteOrderMark = 0xFEFF;

constexpr std::size_t kPlaceholderSlack = 512;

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

// Tells a writer the body of a subtree, walking its nodes.
class DomWalk final : public DomNodeVisitor {
 public:
  // With a spot, the walk also reports where it writes the placeholder of
  // the first Data element at the spot's path from the node it starts at.
  DomWalk(WbxmlBodyWriter& writer, CWbxmlConverter::PlaceholderSpot* spot) : m_writer(writer), m_spot(spot) {
    if (m_spot != nullptr && SplitPath(m_spot->path, m_steps)) m_matched = kAtOrigin;
  }

  // A CDATA section is text: the same characters give the same bytes.
  void Visit(DomNode& node) override {
    switch (node.Kind()) {
      case DomNodeKind::kText:
      case DomNodeKind::kCdataSection:
        m_writer.StartText();
        node.AppendTextUtf8(m_writer.Out());
        m_writer.EndText(true);
        break;
      case DomNodeKind::kElement: WriteElement(node); break;
      case DomNodeKind::kOther: m_writer.OtherNode(); break;
    }
  }

 private:
  void WriteElement(DomNode& node) {
    const std::size_t outer = m_matched;
    const bool wantsContent = m_writer.StartElement(node.NameKey(), [&node] { return node.NodeName(); });
    if (outer != kOffPath) m_matched = StepsMatchedBy(node, outer);
    if (!wantsContent) {
      if (m_spot != nullptr) ++m_spot->written;
      if (m_matched == m_steps.size()) m_spot->offset = m_writer.PlaceholderOffset();
    } else {
      if (node.HasChildNodes()) {
        m_writer.MarkContent();
        node.ForEachChild(*this);
      }
      m_writer.EndElement();
    }
    m_matched = outer;
  }

  // The path's steps, false when it has none or an empty one (which selects
  // nothing, as in SelectSingleNode).
  static bool SplitPath(OleStringView path, std::vector<OleStringView>& steps) {
    for (std::size_t start = 0;;) {
      const std::size_t end = path.find(OLECHAR('/'), start);
      const OleStringView step = path.substr(start, end == OleStringView::npos ? end : end - start);
      if (step.empty()) return false;
      steps.push_back(step);
      if (end == OleStringView::npos) return true;
      start = end + 1;
    }
  }

  // How many steps of the path the element and its ancestors match, given
  // what its parent's chain matched (outer): the walk's first element is the
  // path's origin; a child of an element that matched k steps matches k + 1
  // when its name is step k. Once the spot is found, nothing is matched.
  std::size_t StepsMatchedBy(DomNode& node, std::size_t outer) {
    if (m_spot->offset != CWbxmlConverter::PlaceholderSpot::kNone) return kOffPath;
    if (outer == kAtOrigin) return 0;
    if (outer < m_steps.size() && node.NodeName() == m_steps[outer]) return outer + 1;
    return kOffPath;
  }

  // Where the element being written stands on the spot's path: the number
  // of steps it and its ancestors match, kAtOrigin before the walk's first
  // element, kOffPath off the path or without a spot.
  static constexpr std::size_t kOffPath = static_cast<std::size_t>(-1);
  static constexpr std::size_t kAtOrigin = kOffPath - 1;

  WbxmlBodyWriter& m_writer;
  CWbxmlConverter::PlaceholderSpot* const m_spot;
  std::vector<OleStringView> m_steps;
  std::size_t m_matched = kOffPath;
};

// A buffer of room bytes' capacity holding prefix, then the body of node's
// subtree; a spot's offset counts from the buffer's first byte.
ByteString Encode(CTagTable* table, DomNode* node, std::int32_t n, std::size_t room, std::string_view prefix,
                  CWbxmlConverter::PlaceholderSpot* spot) {
  if (table == nullptr) throw HResultException(E_FAIL);
  try {
    ByteString out;
    out.reserve(room);
    out.assign(prefix);
    if (node != nullptr) {
      if (spot != nullptr) {
        spot->offset = CWbxmlConverter::PlaceholderSpot::kNone;
        spot->written = 0;
      }
      WbxmlBodyWriter writer(*table, n, out, WbxmlBodyWriter::UnknownNames::kRecordAtOnce);
      DomWalk(writer, spot).Visit(*node);
    }
    return out;
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory();
  }
}

// A placeholder dominates the size: room for it and the framing around it,
// so the buffer grows no more.
std::size_t PlaceholderRoom(std::int32_t n) { return n > 0 ? static_cast<std::size_t>(n) + kPlaceholderSlack : 0; }

// The text that a load parses, and the content cut out of it.
struct TextToLoad {
  OleStringView text;
  std::optional<OleStringView> content;
};

// xml with a leading byte order mark passed over, up to its first NUL, the
// content of the first "<Data>" ... "</Data>" cut out (a view of xml; joined
// holds what is left); none when it must not load, or when it has such
// content and cutAllowed is false.
std::optional<TextToLoad> LoadText(OleStringView xml, bool cutAllowed, OleString& joined) {
  // A byte order mark that the caller left at the start is passed over.
  // A second one would be a character before the document element, which
  // no XML text may hold, though a parser could take it for the mark of
  // its input's encoding: such a text does not load on any target.
  if (!xml.empty() && xml.front() == kByteOrderMark) {
    xml.remove_prefix(1);
    if (!xml.empty() && xml.front() == kByteOrderMark) return std::nullopt;
  }
  const TextMarks marks = ScanText(xml);
  xml = xml.substr(0, marks.length);
  if (marks.open == OleStringView::npos || marks.close == OleStringView::npos) return TextToLoad{xml, std::nullopt};
  const std::size_t contentStart = marks.open + kDataOpenTag.size();
  const std::size_t close = marks.close;
  if (close < contentStart || !cutAllowed) return std::nullopt;
  // Nothing to cut (a decoded reply's Data): the text loads as it is.
  if (close == contentStart) return TextToLoad{xml, xml.substr(contentStart, 0)};
  joined.reserve(contentStart + (xml.size() - close));
  joined.append(xml.substr(0, contentStart)).append(xml.substr(close));
  return TextToLoad{joined, xml.substr(contentStart, close - contentStart)};
}

// Empties a kept buffer, or gives it back when it grew beyond the bound.
template <typename Buffer>
void EmptyOrRelease(Buffer& buffer) noexcept {
  if (buffer.capacity() * sizeof(buffer[0]) > CWbxmlConverter::kKeptBufferBytes) {
    Buffer().swap(buffer);
  } else {
    buffer.clear();
  }
}

}  // namespace

CWbxmlConverter::KeptBuffers::~KeptBuffers() {
  EmptyOrRelease(m_engine.m_keptText);
  EmptyOrRelease(m_engine.m_keptStream);
}

DomDocument* CWbxmlConverter::PrepareDocument(OleStringView xml, OleString* content) {
  try {
    if (m_pDocument == nullptr) return nullptr;
    OleString joined;
    const std::optional<TextToLoad> load = LoadText(xml, content != nullptr, joined);
    if (!load) return nullptr;
    if (load->content) content->assign(*load->content);
    // A failed load leaves the document usable for the next text.
    return m_pDocument->LoadXml(load->text) ? m_pDocument.get() : nullptr;
  } catch (...) {
    return nullptr;
  }
}

ByteString CWbxmlConverter::EncodeNode(DomNode& node, std::int32_t n, PlaceholderSpot* spot) {
  return Encode(m_pTagTable.get(), &node, n, PlaceholderRoom(n), {}, spot);
}

HRESULT CWbxmlConverter::EncodeDocument(DomDocument& document, StreamRoot root, std::size_t dataLength,
                                        std::size_t textLength, ByteString& stream, PlaceholderSpot* spot) {
  if (dataLength > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return E_FAIL;
  const auto n = static_cast<std::int32_t>(dataLength);
  const DomNodePtr node = root == StreamRoot::kFirstChild ? document.FirstChild() : document.DocumentElement();
  if (node == nullptr && root == StreamRoot::kFirstChild) return E_FAIL;
  // The body is rarely longer than the text.
  const std::size_t room = wbxml::kHeaderSize + std::max(textLength, PlaceholderRoom(n));
  const std::string_view header(reinterpret_cast<const char*>(wbxml::kHeader), wbxml::kHeaderSize);
  stream = Encode(m_pTagTable.get(), node.get(), n, room, header, spot);
  return S_OK;
}

HRESULT CWbxmlConverter::EncodeText(OleStringView text, StreamRoot root, DataCut cut, ByteString& stream) {
  const ScopedUnload unload(m_pDocument.get());
  if (m_pTagTable != nullptr && DocumentStreams(text)) return StreamToWbxml(text, cut, stream);
  OleString content;
  DomDocument* document = PrepareDocument(text, cut == DataCut::kAllowed ? &content : nullptr);
  if (document == nullptr) return E_FAIL;
  return EncodeDocument(*document, root, content.size(), text.size(), stream);
}

HRESULT CWbxmlConverter::XmlToWbxml(BSTR xml, VARIANT* out) {
  if (m_pTagTable == nullptr) return E_FAIL;
  const KeptBuffers buffers(*this);
  ByteString& stream = m_keptStream;
  const HRESULT hr = EncodeText(ViewOf(xml), StreamRoot::kDocumentElement, DataCut::kAllowed, stream);
  if (FAILED(hr)) return hr;
  return StoreByteString(stream, out);
}

bool CWbxmlConverter::StreamDocument(OleStringView xml, DataCut cut, const SinkForCut& sinkFor) {
  DomContentStream* const reader = m_pDocument == nullptr ? nullptr : m_pDocument->ContentStream();
  if (reader == nullptr) return false;
  OleString joined;
  std::optional<TextToLoad> load;
  try {
    load = LoadText(xml, cut == DataCut::kAllowed, joined);
  } catch (...) {
    return false;
  }
  if (!load) return false;
  DomContentSink* const sink = sinkFor(load->content ? load->content->size() : 0);
  return sink != nullptr && reader->Stream(load->text, *sink);
}

// EncodeText's stream without a tree: the writer told by the parser,
// unknown names recorded only once the text has loaded. A failure of the cut
// or the load is E_FAIL, as PrepareDocument makes it; what the writer throws
// leaves as it would leave EncodeDocument.
HRESULT CWbxmlConverter::StreamToWbxml(OleStringView xml, DataCut cut, ByteString& stream) {
  std::optional<WbxmlBodyWriter> writer;
  try {
    const bool streamed = StreamDocument(xml, cut, [&](std::size_t cutLength) -> DomContentSink* {
      if (cutLength > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return nullptr;
      const auto n = static_cast<std::int32_t>(cutLength);
      stream.assign(reinterpret_cast<const char*>(wbxml::kHeader), wbxml::kHeaderSize);
      try {
        // The body is rarely longer than the text; without the room it grows.
        stream.reserve(wbxml::kHeaderSize + std::max(xml.size(), PlaceholderRoom(n)));
      } catch (const std::bad_alloc&) {
      }
      return &writer.emplace(*m_pTagTable, n, stream, WbxmlBodyWriter::UnknownNames::kRecordOnCommit);
    });
    if (!streamed) return E_FAIL;
    writer->Commit();
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory();
  }
  return S_OK;
}

}  // namespace kestrune
