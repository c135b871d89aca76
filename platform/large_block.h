// Large blocks that a call fills once and hands on: where the platform lets a
// plain process do it, the kernel is asked to back them with huge pages, so
// that their first touch costs one fault per huge page instead of one per
// page (on Linux the greater part of writing a fresh 100 MB block).
#pragma once

#include <cstddef>

#include "platform/automation.h"

namespace kestrune::platform {

// Blocks at least this large get the advice; below it the faults saved do
// not pay for the call.
inline constexpr std::size_t kLargeBlock = std::size_t{2} << 20;

// Asks for huge pages under the whole huge pages that lie within size bytes
// at block; nothing for a smaller block, and nothing on Windows, whose large
// pages need a privilege no host grants. Never fails: it is advice.
void PreferHugePages(void* block, std::size_t size) noexcept;

// Gives text, a BSTR, length units, keeping its first units up to the
// shorter of the two lengths (those beyond are uninitialised) and moving it
// only where it cannot grow in place, without a copy of its text where the
// allocator can move pages; the terminating NUL is written. False, text as
// it was, when memory runs out.
bool ResizeBstr(BSTR& text, UINT length) noexcept;

// Gives text, a BSTR made longer than what was written to it, its final
// length, keeping those units, as the platform's allocator best serves the
// next call that makes one of the same first length: on Linux a block below
// kLargeBlock keeps its size when at most an eighth of the text is to spare
// (only its length changes), and is otherwise copied to one of that length,
// since glibc would lower its bound for mapping fresh pages to a block shrunk
// in place; elsewhere, and for large blocks, it shrinks in place. False,
// text as it was, when memory runs out.
bool FitBstr(BSTR& text, UINT length) noexcept;

}  // namespace kestrune::platform
