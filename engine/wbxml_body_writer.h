// The encoder's output side: the WBXML body of elements, texts and other
// nodes told in document order, by a walk of a loaded tree or by a parser
// as it reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

#include "engine/dom_content.h"
#include "engine/tag_table.h"
#include "platform/ole_string.h"

namespace kestrune {

class WbxmlBodyWriter final : public DomContentSink {
 public:
  // When an unknown element name goes into the tag table: at once, or at
  // Commit(), so that a text that turns out not to load records none.
  enum class UnknownNames { kRecordAtOnce, kRecordOnCommit };

  // Appends to out; every element named "Data" becomes a placeholder of
  // dataLength filler bytes when dataLength > 0.
  WbxmlBodyWriter(CTagTable& table, std::int32_t dataLength, ByteString& out, UnknownNames unknownNames);

  // An element starts, its name given by key (see DomNode::NameKey()) and,
  // when the writer has not met the key, by nameOf(), an OleString. False:
  // the element is a placeholder, written whole, its content not wanted and
  // its end not to be told.
  template <typename NameOf>
  bool StartElement(const void* key, NameOf&& nameOf) {
    if (const ElementName* known = Remembered(key)) return Start(*known);
    return Start(Learn(key, nameOf()));
  }
  // The element being written has content, even if nothing more is told.
  void MarkContent();
  // Where the last placeholder's filler bytes begin in out.
  std::size_t PlaceholderOffset() const { return m_placeholderOffset; }
  // The buffer that a text's characters go to between StartText and EndText.
  ByteString& Out() { return m_out; }
  // Records the unknown names that UnknownNames::kRecordOnCommit held back.
  void Commit();

  bool StartElement(std::string_view name, const void* nameKey) override;
  void EndElement() override;
  void StartText() override;
  void AppendText(std::string_view utf8) override { m_out.append(utf8); }
  void EndText(bool keep) override;
  void OtherNode() override { MarkContent(); }

 private:
  struct ElementName {
    BYTE token;
    bool isData;
  };
  struct NameSlot {
    const void* key = nullptr;
    ElementName name{};
  };
  // An element whose end is to come: its token, written at tokenAt with
  // the content flag, which its end takes back if nothing came inside.
  struct OpenElement {
    std::size_t tokenAt;
    BYTE token;
    bool content;
  };
  // A small table with one place per hash of a key; a clash only costs a
  // fresh look-up.
  static constexpr unsigned kSlotBits = 6;
  static constexpr unsigned kSlotShift = 64 - kSlotBits;
  static std::size_t SlotOf(const void* key);

  const ElementName* Remembered(const void* key) const;
  ElementName Learn(const void* key, OleStringView name);
  BYTE TokenOf(OleStringView name);
  bool Start(ElementName name);
  void WritePlaceholder(BYTE token);

  CTagTable& m_table;
  const std::int32_t m_dataLength;
  ByteString& m_out;
  const UnknownNames m_unknownNames;
  std::set<OleString, std::less<>> m_heldNames;
  std::vector<OpenElement> m_open;
  std::size_t m_placeholderOffset = 0;
  // The text being written: where its OPAQUE stands, and whether its
  // element had content before it.
  std::size_t m_textAt = 0;
  bool m_contentBeforeText = false;
  std::array<NameSlot, std::size_t{1} << kSlotBits> m_names{};
};

}  // namespace kestrune
