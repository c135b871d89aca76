/*
 * Asks isatty about the stream's descriptor; an error counts as no terminal.
 */
#include "tools/terminal.h"

#include <unistd.h>

namespace kestrune::cli {

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

}  // namespace kestrune::cli
