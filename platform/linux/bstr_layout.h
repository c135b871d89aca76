// The stand-in BSTR's block: a 32-bit byte-length prefix, the UTF-16 code
// units, then a NUL code unit that the length does not count.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/automation.h"

namespace kestrune::platform::bstr_layout {

inline constexpr std::size_t kPrefix = sizeof(std::uint32_t);

// The block that holds bstr's prefix.
inline unsigned char* BlockOf(BSTR bstr) { return reinterpret_cast<unsigned char*>(bstr) - kPrefix; }

// The byte length, the prefix and the NUL must fit in 32 bits (the limit
// oleaut32 applies too).
inline bool Fits(UINT units) { return units < (UINT32_MAX - sizeof(OLECHAR) - kPrefix) / sizeof(OLECHAR); }

// The block's size for units code units.
inline std::size_t BlockSize(UINT units) { return kPrefix + (units + std::size_t{1}) * sizeof(OLECHAR); }

}  // namespace kestrune::platform::bstr_layout
