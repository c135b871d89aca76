// Output files; "-" is stdout.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kestrune::cli {

class OutputFile {
 public:
  enum class Creation {
    kReplace,  // create or truncate
    kNew,      // fail when the file exists
  };
  // Throws CliError(kIo) when path cannot be created.
  explicit OutputFile(const std::string& path, Creation creation = Creation::kReplace);
  // Closes a file quietly; Close reports the errors.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Throws CliError(kIo).
  void Write(std::string_view bytes);
  // Flushes, and closes a file; throws CliError(kIo).
  void Close();

 private:
  std::FILE* m_file;
  bool m_owned;
  std::string m_name;
};

// Writes bytes to path in one go; throws CliError(kIo).
void WriteOutput(const std::string& path, std::string_view bytes);

// Throws CliError(kUsage) when path is "-" and stdout is a terminal: binary
// output goes to a file or a pipe.
void RefuseBinaryToTerminal(const std::string& path);

}  // namespace kestrune::cli
