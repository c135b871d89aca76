#include "tools/wbxml_dump.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/tag_table.h"
#include "engine/utf8.h"
#include "engine/wbxml_framing.h"
#include "tools/json_text.h"

namespace kestrune::cli {
namespace {

constexpr std::size_t kShownBytes = 8;
constexpr int kBytesColumn = 26;
constexpr std::size_t kPreviewBytes = 40;
// Deeper levels are marked instead of indented further.
constexpr std::size_t kMaxIndentLevels = 32;
constexpr const char* kRejected = " (the decoder rejects the whole stream)";

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

std::string ByteCount(std::uint64_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

std::string HexBytes(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size() && i < kShownBytes; ++i) {
    if (i > 0) out += ' ';
    out += Hex(static_cast<unsigned char>(bytes[i]), 2);
  }
  if (bytes.size() > kShownBytes) out += " ..";
  return out;
}

// Every byte as two hex digits, for JSON.
std::string HexDigits(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(2 * bytes.size());
  for (const char c : bytes) {
    out += kDigits[static_cast<unsigned char>(c) >> 4];
    out += kDigits[static_cast<unsigned char>(c) & 0xF];
  }
  return out;
}

// Printable ASCII as it is, every other byte as '.'.
std::string Preview(std::string_view content) {
  std::string out = "\"";
  for (std::size_t i = 0; i < content.size() && i < kPreviewBytes; ++i) {
    const char c = content[i];
    out += c >= 0x20 && c <= 0x7E ? c : '.';
  }
  out += '"';
  if (content.size() > kPreviewBytes) out += "...";
  return out;
}

std::string JsonKind(std::string_view kind) { return "\"kind\": \"" + std::string(kind) + "\""; }
std::string JsonBool(bool value) { return value ? "true" : "false"; }

class Dumper {
 public:
  Dumper(std::string_view stream, bool json, const std::function<void(const DumpItem&)>& visit)
      : m_stream(stream), m_json(json), m_visit(visit) {}

  StreamEnd Run() {
    const auto* bytes = reinterpret_cast<const BYTE*>(m_stream.data());
    if (m_stream.empty()) Item(0, 0, "empty stream", JsonKind("empty"));
    for (std::size_t at = 0; at < m_stream.size();) {
      const wbxml::Token token = wbxml::ReadToken(bytes, m_stream.size(), at);
      at = token.end;
      switch (token.kind) {
        case wbxml::TokenKind::kElementEnd: End(token.offset); break;
        case wbxml::TokenKind::kStreamHeader:
        case wbxml::TokenKind::kSkip: Skip(token); break;
        case wbxml::TokenKind::kOpaqueData: Opaque(token); break;
        case wbxml::TokenKind::kTag: Tag(token.offset, token.byte); break;
        case wbxml::TokenKind::kMalformed: Malformed(token); return StreamEnd{};
      }
    }
    StreamEnd end;
    if (!m_open.empty()) {
      end.openElements = m_open.size();
      end.innermost = m_open.back();
      const std::string meaning =
          "end of stream: " + std::to_string(m_open.size()) + " element(s) left open, innermost " + m_open.back();
      const std::string json = JsonKind("left-open") + ", \"openElements\": " + std::to_string(m_open.size()) +
                               ", \"innermost\": " + JsonString(m_open.back());
      m_open.clear();
      Item(m_stream.size(), 0, meaning, json);
    }
    return end;
  }

 private:
  void Item(std::size_t offset, std::size_t count, std::string meaning, std::string json, std::size_t content = 0) {
    DumpItem item;
    item.offset = offset;
    item.bytes = m_stream.substr(offset, count);
    item.contentSize = content;
    item.depth = m_open.size();
    item.meaning = std::move(meaning);
    item.json = std::move(json);
    m_visit(item);
  }

  void End(std::size_t offset) {
    if (m_open.empty()) {
      Item(offset, 1, "END with no open element (ignored)", JsonKind("end") + ", \"name\": null");
      return;
    }
    const std::string name = m_open.back();
    m_open.pop_back();
    Item(offset, 1, "END " + name, JsonKind("end") + ", \"name\": " + JsonString(name));
  }

  // 0x02 and the four bytes after it are passed over unread.
  void Skip(const wbxml::Token& token) {
    if (token.kind == wbxml::TokenKind::kStreamHeader) {
      Item(token.offset, token.Size(), "HEADER WBXML 1.2, public id 0x8F, charset UTF-8 (106), no string table",
           JsonKind("header"));
    } else if (token.Size() < wbxml::kHeaderSize) {
      Item(token.offset, token.Size(),
           "SKIP 0x02 and 4 bytes, but the stream ends after " + std::to_string(token.Size() - 1), JsonKind("skip"));
    } else {
      Item(token.offset, token.Size(),
           std::string("SKIP 0x02 and the 4 bytes after it, unread") +
               (token.offset == 0 ? " (not the header 02 81 0F 6A 00)" : ""),
           JsonKind("skip"));
    }
  }

  void Opaque(const wbxml::Token& token) {
    const std::string_view content(reinterpret_cast<const char*>(token.content.data), token.content.size);
    // The content whole, which may be large: only when asked for.
    std::string json;
    if (m_json) {
      json = JsonKind("opaque") + ", \"length\": " + std::to_string(token.length) +
             ", \"payload\": " + JsonBool(m_dataFlag);
      // A text that is not UTF-8 would make no JSON string.
      if (!m_dataFlag && ToUtf8(FromUtf8(content)) == content) {
        json += ", \"text\": " + JsonString(content);
      } else {
        json += ", \"hex\": \"" + HexDigits(content) + "\"";
      }
    }
    Item(token.offset, token.Size(),
         "OPAQUE " + ByteCount(token.length) + (m_dataFlag ? ", Data payload " : " ") + Preview(content), json,
         content.size());
    m_dataFlag = false;
  }

  // An OPAQUE that runs past the end or is too long: the stream ends here.
  void Malformed(const wbxml::Token& token) {
    std::string meaning;
    std::string json = JsonKind("malformed") + ", \"fault\": ";
    if (token.fault == wbxml::Fault::kLengthTruncated) {
      meaning = "OPAQUE truncated: its length runs past the end";
      json += "\"length-truncated\"";
    } else if (token.fault == wbxml::Fault::kLengthTooLarge) {
      meaning = "OPAQUE length over 2147483647";
      json += "\"length-too-large\"";
    } else {
      meaning = "OPAQUE " + ByteCount(token.length) + " truncated: " + std::to_string(token.content.size) + " remain";
      json += "\"content-truncated\", \"length\": " + std::to_string(token.length) +
              ", \"remain\": " + std::to_string(token.content.size);
    }
    Item(token.offset, token.Size(), meaning + kRejected, json, token.content.size);
  }

  void Tag(std::size_t offset, BYTE token) {
    const bool hasContent = wbxml::HasContent(token);
    const OleString* name = m_table.NameOf(token);
    const std::string json = ", \"token\": " + std::to_string(token) + ", \"content\": " + JsonBool(hasContent);
    if (name == nullptr) {
      std::string meaning = "UNKNOWN token 0x" + Hex(token, 2);
      if ((token & wbxml::kTokenBits) == CTagTable::kUnknownToken) {
        meaning += " (token 0: an element outside the code page)";
      }
      meaning += ": no text";
      if (hasContent) meaning += ", its content flag pushes nothing";
      Item(offset, 1, meaning, JsonKind("unknown") + json);
      return;
    }
    const std::string utf8 = ToUtf8(*name);
    std::string meaning = "TAG " + utf8;
    if (hasContent) meaning += " +content";
    if ((token & wbxml::kAttributeFlag) != 0) meaning += " +attribute flag (ignored)";
    const bool opensData = hasContent && wbxml::IsDataTag(token);
    if (opensData) meaning += ": the next OPAQUE is its payload";
    Item(offset, 1, meaning, JsonKind("tag") + ", \"name\": " + JsonString(utf8) + json);
    if (hasContent) m_open.push_back(utf8);
    if (opensData) m_dataFlag = true;
  }

  std::string_view m_stream;
  bool m_json;
  const std::function<void(const DumpItem&)>& m_visit;
  CTagTable m_table;
  std::vector<std::string> m_open;
  bool m_dataFlag = false;
};

}  // namespace

StreamEnd WalkWbxml(std::string_view stream, bool json, const std::function<void(const DumpItem&)>& visit) {
  return Dumper(stream, json, visit).Run();
}

StreamEnd DumpWbxml(std::string_view stream, const std::function<void(std::string_view)>& writeLine) {
  return WalkWbxml(stream, false, [&writeLine](const DumpItem& item) { writeLine(DumpLine(item)); });
}

std::string DumpLine(const DumpItem& item) {
  std::string line = Hex(static_cast<unsigned>(item.offset), 8) + "  ";
  const std::string bytes = HexBytes(item.bytes);
  line += bytes;
  line.append(bytes.size() < kBytesColumn ? kBytesColumn - bytes.size() : 0, ' ');
  line += "  ";
  line.append(2 * (item.depth < kMaxIndentLevels ? item.depth : kMaxIndentLevels), ' ');
  if (item.depth > kMaxIndentLevels) line += "[depth " + std::to_string(item.depth) + "] ";
  return line + item.meaning;
}

std::string DumpJson(const DumpItem& item) {
  return "{\"offset\": " + std::to_string(item.offset) + ", \"size\": " + std::to_string(item.bytes.size()) +
         ", \"depth\": " + std::to_string(item.depth) + ", \"bytes\": \"" +
         HexDigits(item.bytes.substr(0, item.bytes.size() - item.contentSize)) + "\", " + item.json + "}";
}

StreamEnd OpenElementsAtEnd(std::string_view stream) {
  const CTagTable table;
  std::vector<BYTE> open;  // the tokens of the open elements
  const auto* bytes = reinterpret_cast<const BYTE*>(stream.data());
  for (std::size_t at = 0; at < stream.size();) {
    const wbxml::Token token = wbxml::ReadToken(bytes, stream.size(), at);
    at = token.end;
    if (token.kind == wbxml::TokenKind::kMalformed) return StreamEnd{};
    if (token.kind == wbxml::TokenKind::kElementEnd && !open.empty()) open.pop_back();
    if (token.kind == wbxml::TokenKind::kTag && wbxml::HasContent(token.byte) && table.NameOf(token.byte) != nullptr) {
      open.push_back(token.byte);
    }
  }
  StreamEnd end;
  end.openElements = open.size();
  if (!open.empty()) end.innermost = ToUtf8(*table.NameOf(open.back()));
  return end;
}

}  // namespace kestrune::cli
