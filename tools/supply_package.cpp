#include "tools/supply_package.h"

#include <algorithm>
#include <vector>

#include "engine/wbxml_framing.h"
#include "tools/exit_status.h"

namespace kestrune::cli {
namespace {

// Tokens of the code page, without flags.
constexpr BYTE kVornal = 0x0B;
constexpr BYTE kExecute = 0x13;
constexpr BYTE kId = 0x1A;
constexpr BYTE kSupplyData = 0x32;
constexpr BYTE kSid = 0x2F;
constexpr BYTE kMoreData = 0x23;

// Paths of open elements, from the root.
constexpr BYTE kIdPath[] = {kVornal, kExecute, kId};
constexpr BYTE kSidPath[] = {kVornal, kExecute, kSupplyData, kSid};
constexpr BYTE kDataPath[] = {kVornal, kExecute, kSupplyData, kSid, wbxml::kDataToken};

template <std::size_t N>
bool IsAt(const std::vector<BYTE>& open, const BYTE (&path)[N]) {
  return std::equal(open.begin(), open.end(), std::begin(path), std::end(path));
}

[[noreturn]] void ThrowForeign(const std::string& source, const std::string& problem) {
  throw CliError(ExitCode::kConversion, source + ": not a SupplyData package: " + problem);
}

std::string_view ContentOf(const wbxml::Token& token) {
  return {reinterpret_cast<const char*>(token.content.data), token.content.size};
}

}  // namespace

SupplyPackage ReadSupplyPackage(std::string_view bytes, const std::string& source) {
  const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
  if (!wbxml::StartsWithHeader(data, bytes.size()))
    ThrowForeign(source, "it does not begin with the header 02 81 0F 6A 00");
  SupplyPackage package;
  std::vector<BYTE> open;
  bool dataSeen = false;     // SID's first Data element
  bool payloadOpen = false;  // inside it, before its OPAQUE
  bool rootSeen = false;
  for (std::size_t at = wbxml::kHeaderSize; at < bytes.size();) {
    const wbxml::Token token = wbxml::ReadToken(data, bytes.size(), at);
    at = token.end;
    if (open.empty() && (rootSeen || token.kind != wbxml::TokenKind::kTag)) {
      ThrowForeign(source, "bytes outside its root element at offset " + std::to_string(token.offset));
    }
    switch (token.kind) {
      case wbxml::TokenKind::kMalformed:
        ThrowForeign(source, "an OPAQUE at offset " + std::to_string(token.offset) + " runs past the end");
      case wbxml::TokenKind::kStreamHeader:
      case wbxml::TokenKind::kSkip: ThrowForeign(source, "a byte 0x02 at offset " + std::to_string(token.offset));
      case wbxml::TokenKind::kElementEnd:
        if (open.empty()) ThrowForeign(source, "an END at offset " + std::to_string(token.offset) + " closes nothing");
        if (IsAt(open, kDataPath)) payloadOpen = false;
        open.pop_back();
        break;
      case wbxml::TokenKind::kOpaqueData:
        if (IsAt(open, kIdPath)) package.taskId += ContentOf(token);
        if (IsAt(open, kSidPath)) package.sid += ContentOf(token);
        if (payloadOpen && IsAt(open, kDataPath)) {
          package.payload = ContentOf(token);
          payloadOpen = false;
        }
        break;
      case wbxml::TokenKind::kTag: {
        const BYTE tag = token.byte & wbxml::kTokenBits;
        if (open.empty() && tag != kVornal) ThrowForeign(source, "its root element is not Vornal");
        rootSeen = true;
        if (IsAt(open, kSidPath) && tag == wbxml::kDataToken && !dataSeen) {
          dataSeen = true;
          payloadOpen = wbxml::HasContent(token.byte);
        }
        if (IsAt(open, kSidPath) && tag == kMoreData) package.moreData = true;
        if (wbxml::HasContent(token.byte)) open.push_back(tag);
        break;
      }
    }
  }
  if (!open.empty()) ThrowForeign(source, std::to_string(open.size()) + " element(s) left open at its end");
  if (!dataSeen) ThrowForeign(source, "it has no Vornal/Execute/SupplyData/SID/Data");
  return package;
}

}  // namespace kestrune::cli
