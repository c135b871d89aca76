// A whole file's bytes, read and written for scripts. A file is written
// under a temporary name beside it and renamed over it when complete, so a
// failed write leaves no new or changed file.
#pragma once

#include "platform/ole_string.h"

namespace kestrune {

// Throws ScriptError: E_FAIL when the file cannot be opened or read (the
// reason as the tool gives it: "PATH: cannot open: ..."), E_INVALIDARG for
// a file over 2147483647 bytes or an empty path.
ByteString ReadFileBytes(OleStringView path);
void WriteFileBytes(OleStringView path, const BYTE* bytes, std::size_t size);

}  // namespace kestrune
