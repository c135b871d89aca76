#include "tools/wbxml_dump.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/tag_table.h"
#include "engine/utf8.h"
#include "engine/wbxml_framing.h"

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

std::string ByteCount(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

std::string HexBytes(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size() && i < kShownBytes; ++i) {
    if (i > 0) out += ' ';
    out += Hex(static_cast<unsigned char>(bytes[i]), 2);
  }
  if (bytes.size() > kShownBytes) out += " ..";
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

class Dumper {
 public:
  Dumper(std::string_view stream, const std::function<void(std::string_view)>& writeLine)
      : m_stream(stream), m_writeLine(writeLine) {}

  StreamEnd Run() {
    if (m_stream.empty()) Line(0, 0, "empty stream");
    const auto* bytes = reinterpret_cast<const BYTE*>(m_stream.data());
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
      const std::string meaning = "end of stream: " + std::to_string(m_open.size()) +
                                  " element(s) left open, innermost " + m_open.back();
      m_open.clear();
      Line(m_stream.size(), 0, meaning);
    }
    return end;
  }

 private:
  void Line(std::size_t offset, std::size_t count, const std::string& meaning) {
    std::string line = Hex(static_cast<unsigned>(offset), 8) + "  ";
    const std::string bytes = HexBytes(m_stream.substr(offset, count));
    line += bytes;
    line.append(bytes.size() < kBytesColumn ? kBytesColumn - bytes.size() : 0, ' ');
    line += "  ";
    const std::size_t depth = m_open.size();
    line.append(2 * (depth < kMaxIndentLevels ? depth : kMaxIndentLevels), ' ');
    if (depth > kMaxIndentLevels) line += "[depth " + std::to_string(depth) + "] ";
    line += meaning;
    m_writeLine(line);
  }

  void End(std::size_t offset) {
    if (m_open.empty()) {
      Line(offset, 1, "END with no open element (ignored)");
      return;
    }
    const std::string name = m_open.back();
    m_open.pop_back();
    Line(offset, 1, "END " + name);
  }

  // 0x02 and the four bytes after it are passed over unread.
  void Skip(const wbxml::Token& token) {
    if (token.kind == wbxml::TokenKind::kStreamHeader) {
      Line(token.offset, token.Size(), "HEADER WBXML 1.2, public id 0x8F, charset UTF-8 (106), no string table");
    } else if (token.Size() < wbxml::kHeaderSize) {
      Line(token.offset, token.Size(), "SKIP 0x02 and 4 bytes, but the stream ends after " +
                                           std::to_string(token.Size() - 1));
    } else {
      Line(token.offset, token.Size(), std::string("SKIP 0x02 and the 4 bytes after it, unread") +
                                           (token.offset == 0 ? " (not the header 02 81 0F 6A 00)" : ""));
    }
  }

  void Opaque(const wbxml::Token& token) {
    const std::string_view content(reinterpret_cast<const char*>(token.content.data), token.content.size);
    Line(token.offset, token.Size(),
         "OPAQUE " + ByteCount(token.length) + (m_dataFlag ? ", Data payload " : " ") + Preview(content));
    m_dataFlag = false;
  }

  // An OPAQUE that runs past the end or is too long: the stream ends here.
  void Malformed(const wbxml::Token& token) {
    std::string meaning;
    if (token.fault == wbxml::Fault::kLengthTruncated) {
      meaning = "OPAQUE truncated: its length runs past the end";
    } else if (token.fault == wbxml::Fault::kLengthTooLarge) {
      meaning = "OPAQUE length over 2147483647";
    } else {
      meaning = "OPAQUE " + ByteCount(token.length) + " truncated: " + std::to_string(token.content.size) + " remain";
    }
    Line(token.offset, token.Size(), meaning + kRejected);
  }

  void Tag(std::size_t offset, BYTE token) {
    const bool hasContent = wbxml::HasContent(token);
    const OleString* name = m_table.NameOf(token);
    if (name == nullptr) {
      std::string meaning = "UNKNOWN token 0x" + Hex(token, 2);
      if ((token & wbxml::kTokenBits) == CTagTable::kUnknownToken) {
        meaning += " (token 0: an element outside the code page)";
      }
      meaning += ": no text";
      if (hasContent) meaning += ", its content flag pushes nothing";
      Line(offset, 1, meaning);
      return;
    }
    const std::string utf8 = ToUtf8(*name);
    std::string meaning = "TAG " + utf8;
    if (hasContent) meaning += " +content";
    if ((token & wbxml::kAttributeFlag) != 0) meaning += " +attribute flag (ignored)";
    const bool opensData = hasContent && wbxml::IsDataTag(token);
    if (opensData) meaning += ": the next OPAQUE is its payload";
    Line(offset, 1, meaning);
    if (hasContent) m_open.push_back(utf8);
    if (opensData) m_dataFlag = true;
  }

  std::string_view m_stream;
  const std::function<void(std::string_view)>& m_writeLine;
  CTagTable m_table;
  std::vector<std::string> m_open;
  bool m_dataFlag = false;
};

}  // namespace

StreamEnd DumpWbxml(std::string_view stream, const std::function<void(std::string_view)>& writeLine) {
  return Dumper(stream, writeLine).Run();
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
