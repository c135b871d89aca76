// The WBXML subset every stream of the dialect follows, and the one reader
// of its items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/ole_string.h"

namespace kestrune::wbxml {

// Version 1.2, public identifier 0x8F, charset UTF-8 (106), no string table.
inline constexpr BYTE kHeader[] = {0x02, 0x81, 0x0F, 0x6A, 0x00};
inline constexpr std::size_t kHeaderSize = sizeof(kHeader);

inline constexpr BYTE kEnd = 0x01;
// Wherever it stands, it is passed over with the bytes after it that make
// up a header: kHeaderSize bytes in all.
inline constexpr BYTE kHeaderVersion = 0x02;
inline constexpr BYTE kContentFlag = 0x40;
inline constexpr BYTE kAttributeFlag = 0x80;
// The bits of a tag byte that name its element: all but the two flags.
inline constexpr BYTE kTokenBits = 0x3F;
inline constexpr BYTE kOpaque = 0xC3;
inline constexpr BYTE kDataToken = 0x0C;
inline constexpr BYTE kPlaceholderFiller = 0x01;
// The largest OPAQUE length a stream may give.
inline constexpr std::uint64_t kMaxOpaqueLength = INT32_MAX;

inline constexpr bool HasContent(BYTE tag) { return (tag & kContentFlag) != 0; }
// Whether the tag byte is Data's, whose content is a payload rather than text.
inline constexpr bool IsDataTag(BYTE tag) { return (tag & kTokenBits) == kDataToken; }

inline bool StartsWithHeader(const BYTE* bytes, std::size_t size) {
  return size >= kHeaderSize && std::memcmp(bytes, kHeader, kHeaderSize) == 0;
}

// mb_u_int32 of value (0 .. 2^31-1): 1 to 5 bytes, fewest possible.
ByteString AppendMbUInt32(std::int32_t value);

enum class TokenKind : unsigned char {
  kTag,        // any byte that is none of the others: a tag, flags included
  kEnd,        // END
  kHeader,     // kHeader at the start of the stream
  kSkip,       // any other kHeaderVersion and the bytes after it, passed over unread
  kOpaque,     // OPAQUE, its length and its content
  kMalformed,  // an OPAQUE that cannot be read, which ends the stream
};

enum class Fault : unsigned char {
  kNone,
  kLengthTruncated,   // the stream ends inside the length
  kLengthTooLarge,    // the length grows past kMaxOpaqueLength
  kContentTruncated,  // fewer bytes remain than the length gives
};

struct ByteSpan {
  const BYTE* data = nullptr;
  std::size_t size = 0;
};

// One item of a stream.
struct Token {
  TokenKind kind = TokenKind::kMalformed;
  Fault fault = Fault::kNone;
  // The item's first byte: for kTag, the tag.
  BYTE byte = 0;
  // The stream's bytes from offset to end are the item's: a kSkip at the
  // end of the stream has fewer than kHeaderSize, a kMalformed those read
  // up to its fault, or the rest of the stream when that is too short for it.
  std::size_t offset = 0;
  std::size_t end = 0;
  // kOpaque: the content, length bytes. kContentTruncated: the length the
  // stream gives, and the fewer bytes that follow it.
  ByteSpan content;
  std::size_t length = 0;

  std::size_t Size() const { return end - offset; }
};

// ReadToken for the OPAQUE at token.offset.
inline Token ReadOpaque(const BYTE* bytes, std::size_t size, Token token) {
  token.kind = TokenKind::kMalformed;
  std::size_t i = token.offset + 1;
  std::uint64_t length = 0;
  BYTE b = 0;
  do {
    if (i == size) {
      token.fault = Fault::kLengthTruncated;
      token.end = i;
      return token;
    }
    b = bytes[i++];
    length = length * 128 + (b & 0x7F);
    if (length > kMaxOpaqueLength) {
      token.fault = Fault::kLengthTooLarge;
      token.end = i;
      return token;
    }
  } while ((b & 0x80) != 0);
  token.length = static_cast<std::size_t>(length);
  if (token.length > size - i) {
    token.fault = Fault::kContentTruncated;
    token.content = ByteSpan{bytes + i, size - i};
    token.end = size;
    return token;
  }
  token.kind = TokenKind::kOpaque;
  token.content = ByteSpan{bytes + i, token.length};
  token.end = i + token.length;
  return token;
}

// The item that begins at offset (less than size) of the stream; the next
// one begins at its end. A kMalformed item ends the reading: the bytes after
// it are not items.
inline Token ReadToken(const BYTE* bytes, std::size_t size, std::size_t offset) {
  Token token;
  token.offset = offset;
  token.byte = bytes[offset];
  token.end = offset + 1;
  if (token.byte == kEnd) {
    token.kind = TokenKind::kEnd;
  } else if (token.byte == kHeaderVersion) {
    token.kind = offset == 0 && StartsWithHeader(bytes, size) ? TokenKind::kHeader : TokenKind::kSkip;
    token.end = offset + (size - offset < kHeaderSize ? size - offset : kHeaderSize);
  } else if (token.byte == kOpaque) {
    return ReadOpaque(bytes, size, token);
  } else {
    token.kind = TokenKind::kTag;
  }
  return token;
}

}  // namespace kestrune::wbxml
