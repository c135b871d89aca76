// The bash completion script of the tool, made of its commands and help
// texts: commands, each command's options, and files, directories or @FILE
// where the help names such a value.
#pragma once

#include <string>

namespace kestrune::cli {

std::string CompletionScript();

}  // namespace kestrune::cli
