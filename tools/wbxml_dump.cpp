#include "tools/wbxml_dump.h"

#include <cstdint>
#include <cstdio>
#include <limits>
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
constexpr std::size_t kSkippedAfterVersion = 4;
constexpr std::uint64_t kMaxOpaqueLength = std::numeric_limits<std::int32_t>::max();
constexpr BYTE kTokenBits = 0x3F;
constexpr std::string_view kDataName = "Data";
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
    std::size_t i = 0;
    while (i < m_stream.size()) {
      const BYTE b = static_cast<BYTE>(m_stream[i]);
      if (b == wbxml::kEnd) {
        End(i++);
      } else if (b == wbxml::kHeaderVersion) {
        i = Skip(i);
      } else if (b == wbxml::kOpaque) {
        if (!Opaque(i)) return StreamEnd{};
      } else {
        Tag(i++, b);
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
  std::size_t Skip(std::size_t offset) {
    const std::size_t end = offset + 1 + kSkippedAfterVersion;
    const std::string_view bytes = m_stream.substr(offset, end - offset);
    const std::string_view header(reinterpret_cast<const char*>(wbxml::kHeader), wbxml::kHeaderSize);
    if (offset == 0 && bytes == header) {
      Line(offset, bytes.size(), "HEADER WBXML 1.2, public id 0x8F, charset UTF-8 (106), no string table");
    } else if (bytes.size() < header.size()) {
      Line(offset, bytes.size(), "SKIP 0x02 and 4 bytes, but the stream ends after " +
                                     std::to_string(bytes.size() - 1));
    } else {
      Line(offset, bytes.size(), std::string("SKIP 0x02 and the 4 bytes after it, unread") +
                                     (offset == 0 ? " (not the header 02 81 0F 6A 00)" : ""));
    }
    return end;
  }

  // False when the item runs past the end or is too long: the stream ends here.
  bool Opaque(std::size_t& offset) {
    std::size_t i = offset + 1;
    std::uint64_t length = 0;
    BYTE b = 0;
    do {
      if (i == m_stream.size()) {
        Line(offset, i - offset, std::string("OPAQUE truncated: its length runs past the end") + kRejected);
        return false;
      }
      b = static_cast<BYTE>(m_stream[i++]);
      length = length * 128 + (b & 0x7F);
      if (length > kMaxOpaqueLength) {
        Line(offset, i - offset, std::string("OPAQUE length over 2147483647") + kRejected);
        return false;
      }
    } while ((b & 0x80) != 0);
    const std::size_t remaining = m_stream.size() - i;
    if (length > remaining) {
      Line(offset, m_stream.size() - offset,
           "OPAQUE " + ByteCount(length) + " truncated: " + std::to_string(remaining) + " remain" + kRejected);
      return false;
    }
    const std::string_view content = m_stream.substr(i, static_cast<std::size_t>(length));
    Line(offset, i - offset + content.size(),
         "OPAQUE " + ByteCount(length) + (m_dataFlag ? ", Data payload " : " ") + Preview(content));
    m_dataFlag = false;
    offset = i + content.size();
    return true;
  }

  void Tag(std::size_t offset, BYTE token) {
    const bool hasContent = (token & wbxml::kContentFlag) != 0;
    const OleString* name = m_table.NameOf(token);
    if (name == nullptr) {
      std::string meaning = "UNKNOWN token 0x" + Hex(token, 2);
      if ((token & kTokenBits) == CTagTable::kUnknownToken) meaning += " (token 0: an element outside the code page)";
      meaning += ": no text";
      if (hasContent) meaning += ", its content flag pushes nothing";
      Line(offset, 1, meaning);
      return;
    }
    const std::string utf8 = ToUtf8(*name);
    std::string meaning = "TAG " + utf8;
    if (hasContent) meaning += " +content";
    if ((token & wbxml::kAttributeFlag) != 0) meaning += " +attribute flag (ignored)";
    const bool opensData = hasContent && utf8 == kDataName;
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

}  // namespace kestrune::cli
