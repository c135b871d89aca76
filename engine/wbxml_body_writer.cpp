#include "engine/wbxml_body_writer.h"

#include "engine/utf8.h"
#include "engine/wbxml_framing.h"

namespace kestrune {
namespace {

constexpr OleStringView kDataName = OLESTR("Data");

char Byte(BYTE value) { return static_cast<char>(value); }

}  // namespace

WbxmlBodyWriter::WbxmlBodyWriter(CTagTable& table, std::int32_t dataLength, ByteString& out, UnknownNames unknownNames)
    : m_table(table), m_dataLength(dataLength), m_out(out), m_unknownNames(unknownNames) {}

std::size_t WbxmlBodyWriter::SlotOf(const void* key) {
  constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15u;
  const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
  return static_cast<std::size_t>((bits * kMix) >> kSlotShift);
}

const WbxmlBodyWriter::ElementName* WbxmlBodyWriter::Remembered(const void* key) const {
  if (key == nullptr) return nullptr;
  const NameSlot& slot = m_names[SlotOf(key)];
  return slot.key == key ? &slot.name : nullptr;
}

WbxmlBodyWriter::ElementName WbxmlBodyWriter::Learn(const void* key, OleStringView name) {
  const ElementName found{TokenOf(name), name == kDataName};
  if (key != nullptr) m_names[SlotOf(key)] = NameSlot{key, found};
  return found;
}

BYTE WbxmlBodyWriter::TokenOf(OleStringView name) {
  if (m_unknownNames == UnknownNames::kRecordAtOnce) return m_table.TokenOf(name);
  if (const auto token = m_table.Find(name)) return *token;
  m_heldNames.emplace(name);
  return CTagTable::kUnknownToken;
}

void WbxmlBodyWriter::Commit() {
  for (const OleString& name : m_heldNames) m_table.TokenOf(name);
  m_heldNames.clear();
}

void WbxmlBodyWriter::MarkContent() {
  if (!m_open.empty()) m_open.back().content = true;
}

bool WbxmlBodyWriter::Start(ElementName name) {
  MarkContent();
  if (m_dataLength > 0 && name.isData) {
    WritePlaceholder(name.token);
    return false;
  }
  m_open.push_back(OpenElement{m_out.size(), name.token, false});
  m_out.push_back(Byte(name.token | wbxml::kContentFlag));
  return true;
}

bool WbxmlBodyWriter::StartElement(std::string_view name, const void* nameKey) {
  return StartElement(nameKey, [name] { return FromUtf8(name); });
}

// An element with nothing inside is its token alone, the last byte written.
void WbxmlBodyWriter::EndElement() {
  const OpenElement element = m_open.back();
  m_open.pop_back();
  if (element.content) {
    m_out.push_back(Byte(wbxml::kEnd));
  } else {
    m_out[element.tokenAt] = Byte(element.token);
  }
}

// The text goes straight to the output, after one byte for its length,
// which is written after: a length under 128 is that byte itself.
void WbxmlBodyWriter::StartText() {
  m_contentBeforeText = !m_open.empty() && m_open.back().content;
  MarkContent();
  m_textAt = m_out.size();
  m_out.push_back(Byte(wbxml::kOpaque));
  m_out.push_back(0);
}

void WbxmlBodyWriter::EndText(bool keep) {
  if (!keep) {
    m_out.resize(m_textAt);
    if (!m_open.empty()) m_open.back().content = m_contentBeforeText;
    return;
  }
  const std::size_t start = m_textAt + 2;
  const std::size_t length = m_out.size() - start;
  if (length < 0x80) {
    m_out[start - 1] = static_cast<char>(length);
  } else {
    m_out.replace(start - 1, 1, wbxml::AppendMbUInt32(static_cast<std::int32_t>(length)));
  }
}

// The element with one OPAQUE of m_dataLength filler bytes.
void WbxmlBodyWriter::WritePlaceholder(BYTE token) {
  m_out.push_back(Byte(token | wbxml::kContentFlag));
  m_out.push_back(Byte(wbxml::kOpaque));
  m_out += wbxml::AppendMbUInt32(m_dataLength);
  m_placeholderOffset = m_out.size();
  m_out.append(static_cast<std::size_t>(m_dataLength), Byte(wbxml::kPlaceholderFiller));
  m_out.push_back(Byte(wbxml::kEnd));
}

}  // namespace kestrune
