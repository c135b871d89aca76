#include "tools/terminal.h"

#include <io.h>
#include <windows.h>

namespace kestrune::cli {

// A console, not any character device: NUL is one too.
bool IsTerminal(std::FILE* stream) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace kestrune::cli
