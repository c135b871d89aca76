// The man page kestrune(1), in roff, made of the tool's own help texts.
#pragma once

#include <string>

namespace kestrune::cli {

std::string ManPage();

}  // namespace kestrune::cli
