#include "tools/file_input.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "tools/exit_status.h"
#include "tools/file_system.h"

namespace kestrune::cli {
namespace {

constexpr std::size_t kReadBlock = 1 << 20;
constexpr std::size_t kMaxCallBytes = std::numeric_limits<std::int32_t>::max();

[[noreturn]] void ThrowIo(const std::string& name, const char* what) {
  throw CliError(ExitCode::kIo, name + ": " + what + ": " + std::strerror(errno));
}

}  // namespace

std::string DisplayName(const std::string& path) { return path == "-" ? "stdin" : path; }

InputFile::InputFile(const std::string& path)
    : m_file(path == "-" ? stdin : OpenFile(path, "rb")), m_owned(path != "-"), m_name(DisplayName(path)) {
  if (m_file == nullptr) ThrowIo(m_name, "cannot open");
  std::error_code error;
  if (m_owned && std::filesystem::is_regular_file(std::filesystem::u8path(path), error)) {
    const std::uintmax_t size = std::filesystem::file_size(std::filesystem::u8path(path), error);
    if (!error) m_size = size;
  }
}

InputFile::~InputFile() {
  if (m_owned) std::fclose(m_file);
}

void InputFile::ReadAppend(std::size_t count, ByteString& out) {
  while (count > 0 && !m_atEnd) {
    const std::size_t want = count < kReadBlock ? count : kReadBlock;
    const std::size_t old = out.size();
    out.resize(old + want);
    errno = 0;
    const std::size_t got = std::fread(&out[old], 1, want, m_file);
    out.resize(old + got);
    if (got < want) {
      if (std::ferror(m_file)) ThrowIo(m_name, "cannot read");
      m_atEnd = true;
    }
    count -= got;
  }
}

ByteString ReadWholeInput(const std::string& path) {
  InputFile input(path);
  ByteString bytes;
  if (input.Size() && *input.Size() <= kMaxCallBytes) bytes.reserve(static_cast<std::size_t>(*input.Size()) + 1);
  while (!input.AtEnd()) {
    input.ReadAppend(kReadBlock, bytes);
    if (bytes.size() > kMaxCallBytes) {
      throw CliError(ExitCode::kConversion, input.Name() + ": larger than " + std::to_string(kMaxCallBytes) +
                                                " bytes, the most one call takes");
    }
  }
  return bytes;
}

}  // namespace kestrune::cli
