// Exit codes of the tool and the error that carries one to main.
#pragma once

#include <stdexcept>
#include <string>

namespace kestrune::cli {

enum class ExitCode : int {
  kOk = 0,
  kInternal = 1,    // the component could not be created, out of memory
  kUsage = 2,       // bad command line, binary output to a terminal
  kIo = 3,          // unreadable input, unwritable output
  kConversion = 4,  // input that cannot be converted, a call that failed
};

// A failure reported as one line on stderr and an exit code.
class CliError : public std::runtime_error {
 public:
  CliError(ExitCode code, const std::string& message) : std::runtime_error(message), m_code(code) {}
  ExitCode Code() const noexcept { return m_code; }

 private:
  ExitCode m_code;
};

}  // namespace kestrune::cli
