/*
 * Copies the arguments after argv[0]; streams need no mode change here.
 */
#include "tools/process_start.h"

namespace kestrune::cli {

std::vector<std::string> StartProcess(int argc, char** argv) { return std::vector<std::string>(argv + 1, argv + argc); }

}  // namespace kestrune::cli
