// WBXML to XML: one forward scan over the stream.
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

namespace kestrune {
namespace {

using xml::AppendEscaped;
using xml::KindsOf;
using xml::TagText;
using xml::TextBuffer;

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

// Appends the text of an OPAQUE's bytes, escaped: the one way every text
// goes out, from a run and from EscapeXmlText.
template <class Output>
void AppendText(const BYTE* content, std::size_t length, Output& out) {
  AppendEscaped(content, length, KindsOf(content, length), out);
}

// One run of WbxmlToXml, or one of its steps on its own. The engine's
// open-element stack is only read while scanning: the run counts the names
// it closes from it and keeps the names it opens itself, and Commit applies
// both, so a failed run changes nothing.
class StreamDecoder {
 public:
  StreamDecoder(const CTagTable& table, const std::vector<std::string>& openBefore, std::size_t inputSize)
      : m_table(table), m_openBefore(openBefore), m_text(inputSize * 2) {
    m_elements.reserve(wbxml::kTokenBits + 1);
  }

  // False when the input holds a malformed item (an OPAQUE whose length or
  // content runs past its end, or whose length exceeds a signed 32-bit
  // value), or when an element would be opened with kMaxOpenElements names
  // open.
  bool Scan(const BYTE* bytes, std::size_t size) {
    for (std::size_t at = 0; at < size;) {
      const wbxml::Token token = wbxml::ReadToken(bytes, size, at);
      at = token.end;
      switch (token.kind) {
        case wbxml::TokenKind::kEnd:
          CloseElement();
          break;
        case wbxml::TokenKind::kHeader:
        case wbxml::TokenKind::kSkip:
          break;
        case wbxml::TokenKind::kOpaque:
          TakeOpaque(token.content);
          break;
        case wbxml::TokenKind::kTag:
          if (!OpenElement(token.byte)) return false;
          break;
        case wbxml::TokenKind::kMalformed:
          return false;
      }
    }
    return true;
  }

  std::string_view Text() const { return m_text.View(); }

  void Commit(std::vector<std::string>& open) const {
    open.resize(open.size() - m_closedBefore);
    for (const ElementTags* element : m_opened) open.push_back(element->name);
  }

  // Stores the last Data payload, if there was one, into data.
  void StorePayload(VARIANT* data) const {
    if (m_payload != nullptr) BytesToVariant(m_payload, m_payloadSize, data);
  }

  // The start tag of the token's element; the name goes on the stack when
  // the token has the content flag. False, with nothing written, when that
  // would put more than kMaxOpenElements names on the stack.
  bool OpenElement(BYTE token) {
    const ElementTags* element = TagsOf(token);
    if (element == nullptr) return true;
    if (!wbxml::HasContent(token)) {
      element->empty.AppendTo(m_text);
      return true;
    }
    if (OpenCount() >= CWbxmlConverter::kMaxOpenElements) return false;
    element->start.AppendTo(m_text);
    m_opened.push_back(element);
    if (element->isData) m_dataFlag = true;
    return true;
  }

  // An END with no open element is ignored.
  void CloseElement() {
    if (!m_opened.empty()) {
      m_opened.back()->end.AppendTo(m_text);
      m_opened.pop_back();
    } else if (m_closedBefore < m_openBefore.size()) {
      const std::string tag = EndTag(m_openBefore[m_openBefore.size() - 1 - m_closedBefore]);
      m_text.append(tag.data(), tag.size());
      ++m_closedBefore;
    }
  }

 private:
  // The names that the stack would hold if the run ended here.
  std::size_t OpenCount() const { return m_openBefore.size() - m_closedBefore + m_opened.size(); }

  // The tags of a token's element, made once per run; null when the table
  // has no name for it.
  const ElementTags* TagsOf(BYTE token) {
    const BYTE index = token & wbxml::kTokenBits;
    if (!m_lookedUp[index]) {
      m_lookedUp[index] = true;
      if (const OleString* name = m_table.NameOf(token)) {
        ElementTags& tags = m_elements.emplace_back();
        tags.name = ToUtf8(*name);
        tags.start.Assign(StartTag(tags.name, true));
        tags.empty.Assign(StartTag(tags.name, false));
        tags.end.Assign(EndTag(tags.name));
        tags.isData = wbxml::IsDataTag(token);
        m_byToken[index] = &tags;
      }
    }
    return m_byToken[index];
  }

  // An OPAQUE's content: text, or the payload of Data.
  void TakeOpaque(wbxml::ByteSpan content) {
    if (m_dataFlag) {
      m_payload = content.data;
      m_payloadSize = static_cast<std::int32_t>(content.size);
      m_dataFlag = false;
    } else {
      AppendText(content.data, content.size, m_text);
    }
  }

  const CTagTable& m_table;
  const std::vector<std::string>& m_openBefore;
  std::array<bool, wbxml::kTokenBits + 1> m_lookedUp{};
  std::array<const ElementTags*, wbxml::kTokenBits + 1> m_byToken{};
  // Room for every token from the start, so that the pointers stay valid.
  std::vector<ElementTags> m_elements;
  std::vector<const ElementTags*> m_opened;
  std::size_t m_closedBefore = 0;
  TextBuffer m_text;
  bool m_dataFlag = false;
  const BYTE* m_payload = nullptr;
  std::int32_t m_payloadSize = 0;
};

// A new BSTR holding utf8 in UTF-16.
UniqueBstr AllocateUtf16(std::string_view utf8) {
  const auto room = static_cast<UINT>(utf8.size());
  if (room != utf8.size()) ThrowOutOfMemory();
  UniqueBstr text(SysAllocStringLen(nullptr, room));
  if (text.Get() == nullptr) ThrowOutOfMemory();
  const std::size_t written = ConvertUtf8ToUtf16(utf8, text.Get());
  // Only text beyond ASCII is shorter in UTF-16 than in UTF-8.
  if (written < room) text = UniqueBstr::Copy(OleStringView(text.Get(), written));
  return text;
}

}  // namespace

HRESULT CWbxmlConverter::WbxmlToXml(const BYTE* bytes, std::int32_t count, VARIANT* data, BSTR* xml) {
  if (m_pTagTable == nullptr) return E_FAIL;
  try {
    const std::size_t size = count > 0 ? static_cast<std::size_t>(count) : 0;
    StreamDecoder decoder(*m_pTagTable, m_openElements, size);
    if (!decoder.Scan(bytes, size)) return E_FAIL;
    UniqueBstr text = AllocateUtf16(decoder.Text());
    decoder.Commit(m_openElements);
    if (data != nullptr) decoder.StorePayload(data);
    if (xml == nullptr) throw HResultException(E_POINTER);
    *xml = text.Release();
    return S_OK;
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory();
  }
}

// The steps on their own: each is one step of a run, applied to the stack
// as a run applies it.
std::string CWbxmlConverter::OpenElement(BYTE token) {
  if (m_pTagTable == nullptr) return std::string();
  StreamDecoder step(*m_pTagTable, m_openElements, 0);
  if (!step.OpenElement(token)) throw HResultException(E_FAIL);
  std::string tag(step.Text());
  step.Commit(m_openElements);
  return tag;
}

std::string CWbxmlConverter::CloseElement() {
  if (m_pTagTable == nullptr) return std::string();
  StreamDecoder step(*m_pTagTable, m_openElements, 0);
  step.CloseElement();
  std::string tag(step.Text());
  step.Commit(m_openElements);
  return tag;
}

std::string CWbxmlConverter::EscapeXmlText(const BYTE* bytes, std::int32_t start, std::int32_t count) {
  std::string text;
  if (count > 0) AppendText(bytes + start, static_cast<std::size_t>(count), text);
  return text;
}

}  // namespace kestrune
