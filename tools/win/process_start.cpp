#include "tools/process_start.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <new>
#include <windows.h>
#include <shellapi.h>

#include "tools/win/wide_text.h"

namespace kestrune::cli {

// The ANSI argv loses what the code page cannot hold: the arguments come
// from the wide command line instead.
std::vector<std::string> StartProcess(int, char**) {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) throw std::bad_alloc();
  std::vector<std::string> args;
  try {
    for (int i = 1; i < count; ++i) args.push_back(Narrowed(wide[i]));
  } catch (...) {
    LocalFree(wide);
    throw;
  }
  LocalFree(wide);
  return args;
}

}  // namespace kestrune::cli
