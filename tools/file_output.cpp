#include "tools/file_output.h"

#include <cerrno>
#include <cstring>

#include "tools/exit_status.h"
#include "tools/terminal.h"

namespace kestrune::cli {
namespace {

[[noreturn]] void ThrowIo(const std::string& name, const char* what) {
  throw CliError(ExitCode::kIo, name + ": " + what + ": " + std::strerror(errno));
}

std::FILE* Open(const std::string& path, OutputFile::Creation creation) {
  if (path == "-") return stdout;
  return std::fopen(path.c_str(), creation == OutputFile::Creation::kNew ? "wbx" : "wb");
}

}  // namespace

OutputFile::OutputFile(const std::string& path, Creation creation)
    : m_file(Open(path, creation)), m_owned(path != "-"), m_name(path == "-" ? "stdout" : path) {
  if (m_file == nullptr) ThrowIo(m_name, "cannot create");
}

OutputFile::~OutputFile() {
  if (m_owned && m_file != nullptr) std::fclose(m_file);
}

void OutputFile::Write(std::string_view bytes) {
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) {
    ThrowIo(m_name, "cannot write");
  }
}

void OutputFile::Close() {
  errno = 0;
  if (std::fflush(m_file) != 0 || std::ferror(m_file)) ThrowIo(m_name, "cannot write");
  if (!m_owned) return;
  const int closed = std::fclose(m_file);
  m_file = nullptr;
  if (closed != 0) ThrowIo(m_name, "cannot write");
}

void WriteOutput(const std::string& path, std::string_view bytes) {
  OutputFile file(path);
  file.Write(bytes);
  file.Close();
}

void RefuseBinaryToTerminal(const std::string& path) {
  if (path == "-" && IsTerminal(stdout)) {
    throw CliError(ExitCode::kUsage, "refusing to write binary WBXML to a terminal; use -o FILE or a pipe");
  }
}

}  // namespace kestrune::cli
