// Whether a standard stream is a terminal.
#pragma once

#include <cstdio>

namespace kestrune::cli {

bool IsTerminal(std::FILE* stream);

}  // namespace kestrune::cli
