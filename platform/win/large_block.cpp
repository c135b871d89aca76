#include "platform/large_block.h"

namespace kestrune::platform {

void PreferHugePages(void*, std::size_t) noexcept {}

// oleaut32 keeps the text when no source is given, and reallocates in place
// where it can.
bool ResizeBstr(BSTR& text, UINT length) noexcept { return SysReAllocStringLen(&text, nullptr, length) != FALSE; }

// A fresh block of the final length would cost fresh pages under Wine.
bool FitBstr(BSTR& text, UINT length) noexcept { return ResizeBstr(text, length); }

}  // namespace kestrune::platform
