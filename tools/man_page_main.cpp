// Writes the man page kestrune(1) to the file named by the argument.
#include <cstdio>
#include <exception>

#include "tools/file_output.h"
#include "tools/man_page.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: kestrune_man_page OUTPUT\n", stderr);
    return 2;
  }
  try {
    kestrune::cli::WriteOutput(argv[1], kestrune::cli::ManPage());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kestrune_man_page: %s\n", error.what());
    return 1;
  }
}
