// Input files, read whole or streamed; "-" is stdin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/ole_string.h"

namespace kestrune::cli {

// The name that messages use for path: "stdin" for "-".
std::string DisplayName(const std::string& path);

class InputFile {
 public:
  // Throws CliError(kIo) when path cannot be opened.
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Appends up to count bytes to out, fewer only at the end of the input;
  // throws CliError(kIo) on a read error.
  void ReadAppend(std::size_t count, ByteString& out);
  bool AtEnd() const { return m_atEnd; }
  // The size of a regular file; nothing for stdin, pipes and devices.
  std::optional<std::uint64_t> Size() const { return m_size; }
  const std::string& Name() const { return m_name; }

 private:
  std::FILE* m_file;
  bool m_owned;
  bool m_atEnd = false;
  std::optional<std::uint64_t> m_size;
  std::string m_name;
};

// The whole input; throws CliError(kIo), or CliError(kConversion) when it is
// larger than one call of the component takes (2^31 - 1 bytes).
ByteString ReadWholeInput(const std::string& path);

}  // namespace kestrune::cli
