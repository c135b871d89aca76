// What the process sets up before the first command runs.
#pragma once

#include <string>
#include <vector>

namespace kestrune::cli {

// Puts the standard streams in binary mode and returns the arguments after
// the program name, in UTF-8.
std::vector<std::string> StartProcess(int argc, char** argv);

}  // namespace kestrune::cli
