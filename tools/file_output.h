// Output files; "-" is stdout. Nothing is half-written: a file is written
// beside its target under a temporary name and takes the target's place on
// Commit; an output that is not committed leaves the target as it was, and
// no temporary file, even when Ctrl-C ends the run.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "tools/arguments.h"
#include "tools/interruption.h"

namespace kestrune::cli {

class OutputFile {
 public:
  // Creates the temporary file for a new or regular file; opens anything
  // else (a device, a pipe) as it is. Throws CliError(kIo) naming path.
  explicit OutputFile(const std::string& path);
  // Without Commit: removes the temporary file.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Throws CliError(kIo).
  void Write(std::string_view bytes);
  // Flushes and closes the file; throws CliError(kIo).
  void Finish();
  // Puts a finished file in its target's place; throws CliError(kIo).
  void Place();
  // Finish, then Place.
  void Commit();

 private:
  std::FILE* m_file = nullptr;
  std::string m_name;       // the target, as messages name it
  std::string m_target;     // where a committed temporary file goes
  std::string m_temporary;  // empty when writing in place
  std::optional<RemovalOnInterruption> m_removal;
};

// Writes bytes to path in one go; throws CliError(kIo).
void WriteOutput(const std::string& path, std::string_view bytes);

struct OutputContent {
  std::string path;
  std::string_view bytes;
};
// Writes several outputs together: each is opened before any is written,
// and none takes its target's place until all are written and flushed.
void WriteOutputs(std::initializer_list<OutputContent> outputs);

// Throws CliError(kUsage) when path is "-" and stdout is a terminal: binary
// output goes to a file or a pipe.
void RefuseBinaryToTerminal(const std::string& path);

// The --data-out path, empty when the option is absent; "-" (stdout, which
// must not be a terminal) only when mainOutput is not stdout. Throws
// CliError(kUsage).
std::string PayloadOutput(const Arguments& arguments, const std::string& mainOutput);

}  // namespace kestrune::cli
