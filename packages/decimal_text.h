// Decimal numbers in the dialect's texts: written into requests, read from replies.
#pragma once

#include <cstdint>

#include "platform/ole_string.h"

namespace kestrune::packages {

// Room for the digits of any 32-bit unsigned value.
using DecimalBuffer = OLECHAR[10];

// The decimal digits of value (no sign, no leading zeros), written into buffer.
OleStringView WriteDecimal(ULONG value, DecimalBuffer& buffer);

// Reads text as atoi does: leading white space, an optional sign, then digits
// up to the first other character; no digits read as 0. A number beyond the
// signed 32-bit range saturates at the range's ends.
std::int32_t ReadDecimal(OleStringView text);

}  // namespace kestrune::packages
