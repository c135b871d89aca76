// The WBXML subset every stream of the dialect follows.
#pragma once

#include <cstdint>

#include "platform/ole_string.h"

namespace kestrune::wbxml {

// Version 1.2, public identifier 0x8F, charset UTF-8 (106), no string table.
inline constexpr BYTE kHeader[] = {0x02, 0x81, 0x0F, 0x6A, 0x00};
inline constexpr std::size_t kHeaderSize = sizeof(kHeader);

inline constexpr BYTE kEnd = 0x01;
inline constexpr BYTE kHeaderVersion = 0x02;  // the decoder passes over it and 4 bytes more
inline constexpr BYTE kContentFlag = 0x40;
inline constexpr BYTE kAttributeFlag = 0x80;
inline constexpr BYTE kOpaque = 0xC3;
inline constexpr BYTE kDataToken = 0x0C;
inline constexpr BYTE kPlaceholderFiller = 0x01;

// mb_u_int32 of value (0 .. 2^31-1): 1 to 5 bytes, fewest possible.
ByteString AppendMbUInt32(std::int32_t value);

}  // namespace kestrune::wbxml
