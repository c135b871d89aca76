// WBXML to XML: one forward scan over the stream.
#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/utf8.h"
#include "engine/wbxml_converter.h"
#include "engine/wbxml_framing.h"
#include "engine/xml_escape.h"
#include "engine/xml_text_buffer.h"
#include "platform/automation_holders.h"
#include "platform/errors.h"
#include "platform/large_block.h"

namespace kestrune {
namespace {

using xml::TagText;
using xml::TextBuffer;
using Cursor = TextBuffer::Cursor;

std::string StartTag(std::string_view name, bool hasContent) {
  std::string tag;
  tag.reserve(name.size() + 3);
  tag.append("<").append(name).append(hasContent ? ">" : "/>");
  return tag;
}

std::string EndTag(std::string_view name) {
  std::string tag;
  tag.reserve(name.size() + 3);
  tag.append("</").append(name).append(">");
  return tag;
}

// An element name of the tag table in UTF-8 with its three tags.
struct ElementTags {
  std::string name;
  TagText start;  // with content
  TagText empty;
  TagText end;
  bool isData = false;
};

constexpr std::size_t kTokens = wbxml::kTokenBits + 1;

}  // namespace

// What the decoder keeps from call to call: each token's tags, made when
// first met and made again once the tag table has grown (a recorded name
// can change NameOf), and the UTF-8 text of WbxmlToXml.
struct CWbxmlConverter::DecoderState {
  // The tags of a token's element; null when the table has no name for it.
  const ElementTags* TagsOf(const CTagTable& table, BYTE token) {
    const BYTE index = token & wbxml::kTokenBits;
    if (!lookedUp[index]) {
      byToken[index] = nullptr;
      if (const OleString* name = table.NameOf(token)) {
        ElementTags& tags = elements[index];
        tags.name = ToUtf8(*name);
        tags.start.Assign(StartTag(tags.name, true));
        tags.empty.Assign(StartTag(tags.name, false));
        tags.end.Assign(EndTag(tags.name));
        tags.isData = wbxml::IsDataTag(token);
        byToken[index] = &tags;
      }
      // Only once the tags are whole: a failed allocation leaves them to be made again.
      lookedUp[index] = true;
    }
    return byToken[index];
  }

  // Forgets the tags when table is not the one they were made from.
  void Follow(const CTagTable& table) {
    if (&table != tagTable || table.Size() != tagTableSize) {
      lookedUp.fill(false);
      tagTable = &table;
      tagTableSize = table.Size();
    }
  }

  const CTagTable* tagTable = nullptr;
  std::size_t tagTableSize = 0;
  std::array<bool, kTokens> lookedUp{};
  std::array<const ElementTags*, kTokens> byToken{};
  std::array<ElementTags, kTokens> elements;
  // The elements a run opens, innermost last.
  std::array<const ElementTags*, kMaxOpenElements> opened{};
  TextBuffer text;
};

CWbxmlConverter::DecoderState& CWbxmlConverter::DecoderStateFor(const CTagTable& table) {
  if (m_pDecoderState == nullptr) m_pDecoderState = MakePrivateState<DecoderState>();
  m_pDecoderState->Follow(table);
  return *m_pDecoderState;
}

namespace {

// One run of WbxmlToXml, or one of its steps on its own, writing to text.
// The engine's open-element stack is only read while scanning: the run
// counts the names it closes from it and keeps the names it opens itself,
// and Commit applies both, so a failed run changes nothing.
class StreamDecoder {
 public:
  StreamDecoder(const CTagTable& table, CWbxmlConverter::DecoderState& state,
                const std::vector<std::string>& openBefore, TextBuffer& text)
      : m_table(table), m_state(state), m_openBefore(openBefore), m_text(text) {}

  // False when the input holds a malformed item (an OPAQUE whose length or
  // content runs past its end, or whose length exceeds a signed 32-bit
  // value), or when an element would be opened with kMaxOpenElements names
  // open.
  bool Scan(const BYTE* bytes, std::size_t size) {
    m_end = bytes + size;
    Cursor out = m_text.Open();
    bool decoded = true;
    for (std::size_t at = 0; at < size && decoded;) {
      m_text.Read(at);
      const wbxml::Token token = wbxml::ReadToken(bytes, size, at);
      at = token.end;
      switch (token.kind) {
        case wbxml::TokenKind::kElementEnd: CloseElement(out); break;
        case wbxml::TokenKind::kStreamHeader:
        case wbxml::TokenKind::kSkip: break;
        case wbxml::TokenKind::kOpaqueData: TakeOpaque(token.content, out); break;
        case wbxml::TokenKind::kTag: decoded = OpenElement(token.byte, out); break;
        case wbxml::TokenKind::kMalformed: decoded = false; break;
      }
    }
    m_text.Close(out);
    return decoded;
  }

  void Commit(std::vector<std::string>& open) const {
    open.resize(open.size() - m_closedBefore);
    for (std::size_t i = 0; i < m_openedCount; ++i) open.push_back(m_state.opened[i]->name);
  }

  // Stores the last Data payload, if there was one, into data.
  void StorePayload(VARIANT* data) const {
    if (m_payload != nullptr) BytesToVariant(m_payload, m_payloadSize, data);
  }

  // The start tag of the token's element; the name goes on the stack when
  // the token has the content flag. False, with nothing written, when that
  // would put more than kMaxOpenElements names on the stack.
  bool OpenElement(BYTE token, Cursor& out) {
    const ElementTags* element = m_state.TagsOf(m_table, token);
    if (element == nullptr) return true;
    if (!wbxml::HasContent(token)) {
      element->empty.Write(m_text, out);
      return true;
    }
    if (OpenCount() >= CWbxmlConverter::kMaxOpenElements) return false;
    element->start.Write(m_text, out);
    m_state.opened[m_openedCount++] = element;
    if (element->isData) m_dataFlag = true;
    return true;
  }

  // An END with no open element is ignored.
  void CloseElement(Cursor& out) {
    if (m_openedCount != 0) {
      m_state.opened[--m_openedCount]->end.Write(m_text, out);
    } else if (m_closedBefore < m_openBefore.size()) {
      const std::string& name = m_openBefore[m_openBefore.size() - 1 - m_closedBefore];
      m_text.Reserve(out, name.size() + 3);
      out.at = std::copy(name.begin(), name.end(), std::copy_n("</", 2, out.at));
      *out.at++ = '>';
      ++m_closedBefore;
    }
  }

 private:
  // The names that the stack would hold if the run ended here.
  std::size_t OpenCount() const { return m_openBefore.size() - m_closedBefore + m_openedCount; }

  // An OPAQUE's content: text, or the payload of Data.
  void TakeOpaque(wbxml::ByteSpan content, Cursor& out) {
    if (m_dataFlag) {
      m_payload = content.data;
      m_payloadSize = static_cast<std::int32_t>(content.size);
      m_dataFlag = false;
    } else {
      xml::WriteEscaped(content.data, content.size, static_cast<std::size_t>(m_end - content.data), m_text, out);
    }
  }

  const CTagTable& m_table;
  CWbxmlConverter::DecoderState& m_state;
  const std::vector<std::string>& m_openBefore;
  TextBuffer& m_text;
  std::size_t m_openedCount = 0;
  std::size_t m_closedBefore = 0;
  bool m_dataFlag = false;
  const BYTE* m_payload = nullptr;
  std::int32_t m_payloadSize = 0;
  // The end of the stream Scan reads: texts are followed by readable bytes up to it.
  const BYTE* m_end = nullptr;
};

// The text of a stream of size bytes is rarely longer than twice that.
std::size_t ExpectedTextSize(std::size_t size) { return size * 2 + TextBuffer::kShortCopy; }

// A run's text in UTF-16, converted as the UTF-8 buffer fills, into a BSTR
// made when the first piece comes and sized from it: the text's length is
// foreseen from the share of the stream that gave the pieces so far (a text
// in one piece gets its own length), so that a large text is written once,
// into a block seldom grown or shrunk (in place where it can be), and its
// UTF-8 form is never held whole.
class Utf16Text final : public xml::TextDrain {
 public:
  explicit Utf16Text(std::size_t streamSize) : m_streamSize(streamSize) {}

  std::size_t Take(std::string_view utf8, bool last, std::size_t read) override {
    const std::size_t whole = last ? utf8.size() : WholeUtf8Prefix(utf8);
    // whole bytes give at most as many units.
    const std::size_t needed = m_length + whole;
    // The last piece makes the BSTR if none came before, even for no text.
    if (needed > m_capacity || m_text.Get() == nullptr) Resize(last ? needed : Foreseen(needed, read));
    m_length += ConvertUtf8ToUtf16(utf8.substr(0, whole), m_text.Get() + m_length);
    return whole;
  }

  // The text, of its exact length (see platform::FitBstr).
  UniqueBstr Release() {
    if (m_length == m_capacity) return std::move(m_text);
    BSTR text = m_text.Release();
    const bool fitted = platform::FitBstr(text, static_cast<UINT>(m_length));
    m_text.Reset(text);
    if (!fitted) ThrowOutOfMemory();
    m_capacity = m_length;
    return std::move(m_text);
  }

 private:
  // Within what a BSTR's byte length can count.
  static constexpr std::size_t kMostUnits = 0x7FFFFFF0;

  // The units to make room for when needed units are due, read bytes of the
  // stream having given them: the whole text foreseen at that rate, a little
  // over; at least a quarter more than before when that falls short; and no
  // more than ExpectedTextSize (or twice the room, past that) where a long
  // item being written makes the rate seem higher than it is. In 64 bits,
  // which the products need on a 32-bit target too.
  std::size_t Foreseen(std::size_t needed, std::size_t read) const {
    const std::uint64_t bound = std::max<std::uint64_t>(std::uint64_t{m_streamSize} * 2 + TextBuffer::kShortCopy,
                                                        std::uint64_t{m_capacity} * 2);
    const std::uint64_t foreseen = read == 0 ? bound : std::uint64_t{needed} * m_streamSize / read;
    const std::uint64_t units = std::max(
        {std::uint64_t{needed}, std::uint64_t{m_capacity} + m_capacity / 4, std::min(foreseen + foreseen / 64, bound)});
    return static_cast<std::size_t>(std::min<std::uint64_t>(units, std::max<std::uint64_t>(needed, kMostUnits)));
  }

  void Resize(std::size_t units) {
    if (units > kMostUnits) ThrowOutOfMemory();
    BSTR text = m_text.Release();
    const bool resized = platform::ResizeBstr(text, static_cast<UINT>(units));
    m_text.Reset(text);
    if (!resized) ThrowOutOfMemory();
    m_capacity = units;
  }

  const std::size_t m_streamSize;
  UniqueBstr m_text;
  std::size_t m_capacity = 0;
  std::size_t m_length = 0;
};

}  // namespace

HRESULT CWbxmlConverter::DecodeRun(const BYTE* bytes, std::int32_t count, VARIANT* data, xml::TextDrain* drain,
                                   const Utf8TextTaker& take) {
  if (m_pTagTable == nullptr) return E_FAIL;
  try {
    const std::size_t size = count > 0 ? static_cast<std::size_t>(count) : 0;
    DecoderState& state = DecoderStateFor(*m_pTagTable);
    // Kept for the next call, within bounds, however this one ends.
    struct KeepBounded {
      TextBuffer& text;
      ~KeepBounded() { text.KeepBounded(); }
    } keep{state.text};
    const std::size_t expected = ExpectedTextSize(size);
    state.text.Restart(drain == nullptr ? expected : std::min(expected, TextBuffer::kDrainedRoom), drain);
    StreamDecoder decoder(*m_pTagTable, state, m_openElements, state.text);
    if (!decoder.Scan(bytes, size)) return E_FAIL;
    state.text.Finish();
    take(state.text.View());
    decoder.Commit(m_openElements);
    if (data != nullptr) decoder.StorePayload(data);
    return S_OK;
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory();
  }
}

HRESULT CWbxmlConverter::WbxmlToUtf8(const BYTE* bytes, std::int32_t count, VARIANT* data, const Utf8TextTaker& take) {
  return DecodeRun(bytes, count, data, nullptr, take);
}

HRESULT CWbxmlConverter::WbxmlToXml(const BYTE* bytes, std::int32_t count, VARIANT* data, BSTR* xml) {
  if (m_pTagTable == nullptr) return E_FAIL;
  UniqueBstr text;
  const HRESULT hr = [&] {
    // The BSTR is made before the run commits: its failure changes nothing.
    try {
      Utf16Text utf16(count > 0 ? static_cast<std::size_t>(count) : 0);
      return DecodeRun(bytes, count, data, &utf16, [&](std::string_view) { text = utf16.Release(); });
    } catch (const std::bad_alloc&) {
      ThrowOutOfMemory();
    }
  }();
  if (FAILED(hr)) return hr;
  if (xml == nullptr) throw HResultException(E_POINTER);
  *xml = text.Release();
  return hr;
}

// The steps on their own: each is one step of a run, applied to the stack
// as a run applies it.
std::string CWbxmlConverter::OpenElement(BYTE token) {
  if (m_pTagTable == nullptr) return std::string();
  TextBuffer tag(TextBuffer::kShortCopy);
  StreamDecoder step(*m_pTagTable, DecoderStateFor(*m_pTagTable), m_openElements, tag);
  Cursor out = tag.Open();
  const bool opened = step.OpenElement(token, out);
  tag.Close(out);
  if (!opened) throw HResultException(E_FAIL);
  step.Commit(m_openElements);
  return std::string(tag.View());
}

std::string CWbxmlConverter::CloseElement() {
  if (m_pTagTable == nullptr) return std::string();
  TextBuffer tag(TextBuffer::kShortCopy);
  StreamDecoder step(*m_pTagTable, DecoderStateFor(*m_pTagTable), m_openElements, tag);
  Cursor out = tag.Open();
  step.CloseElement(out);
  tag.Close(out);
  step.Commit(m_openElements);
  return std::string(tag.View());
}

std::string CWbxmlConverter::EscapeXmlText(const BYTE* bytes, std::int32_t start, std::int32_t count) {
  if (count <= 0) return std::string();
  const auto size = static_cast<std::size_t>(count);
  TextBuffer text(size + xml::kBlock + xml::kEntityCopy);
  Cursor out = text.Open();
  xml::WriteEscaped(bytes + start, size, size, text, out);
  text.Close(out);
  return std::string(text.View());
}

}  // namespace kestrune
