// Writes the files made of the tool's help texts at build time: the man page
// kestrune(1) and the bash completion script.
#include <cstdio>
#include <exception>

#include "tools/completion_script.h"
#include "tools/file_output.h"
#include "tools/man_page.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: kestrune_generated_files MAN_PAGE COMPLETION_SCRIPT\n", stderr);
    return 2;
  }
  try {
    kestrune::cli::WriteOutput(argv[1], kestrune::cli::ManPage());
    kestrune::cli::WriteOutput(argv[2], kestrune::cli::CompletionScript());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kestrune_generated_files: %s\n", error.what());
    return 1;
  }
}
