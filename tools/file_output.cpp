#include "tools/file_output.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "tools/exit_status.h"
#include "tools/file_system.h"
#include "tools/terminal.h"

namespace kestrune::cli {
namespace {

constexpr int kTemporaryAttempts = 100;

[[noreturn]] void ThrowIo(const std::string& name, const char* what) {
  throw CliError(ExitCode::kIo, name + ": " + what + ": " + std::strerror(errno));
}

std::string TemporaryName(const std::string& target, int attempt) {
  const std::filesystem::path path = std::filesystem::u8path(target);
  const std::string name =
      "." + path.filename().u8string() + ".kestrune-" + std::to_string(ProcessNumber()) + "-" + std::to_string(attempt);
  return (path.parent_path() / std::filesystem::u8path(name)).u8string();
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : m_name(path == "-" ? "stdout" : path) {
  if (path == "-") {
    m_file = stdout;
    return;
  }
  m_target = Resolved(path);
  const PathKind kind = KindOf(m_target);
  if (kind == PathKind::kOther) {
    m_file = OpenFile(path, "wb");
    if (m_file == nullptr) ThrowIo(m_name, "cannot create");
    return;
  }
  for (int attempt = 0; attempt < kTemporaryAttempts && m_file == nullptr; ++attempt) {
    m_temporary = TemporaryName(m_target, attempt);
    m_file = CreateNewFile(m_temporary);
    if (m_file == nullptr && errno != EEXIST) break;
  }
  if (m_file == nullptr) {
    m_temporary.clear();
    ThrowIo(m_name, "cannot create");
  }
  m_removal.emplace(m_temporary.c_str());
  if (kind == PathKind::kRegularFile) CopyPermissions(m_target, m_file);
}

OutputFile::~OutputFile() {
  if (m_file != nullptr && m_file != stdout) std::fclose(m_file);
  if (!m_temporary.empty()) RemoveFile(m_temporary);
}

void OutputFile::Write(std::string_view bytes) {
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) {
    ThrowIo(m_name, "cannot write");
  }
}

void OutputFile::Finish() {
  errno = 0;
  if (std::fflush(m_file) != 0 || std::ferror(m_file)) ThrowIo(m_name, "cannot write");
  if (m_file == stdout) return;
  const int closed = std::fclose(m_file);
  m_file = nullptr;
  if (closed != 0) ThrowIo(m_name, "cannot write");
}

void OutputFile::Place() {
  if (m_temporary.empty()) return;
  if (!MoveReplacing(m_temporary, m_target)) ThrowIo(m_name, "cannot replace");
  m_removal.reset();
  m_temporary.clear();
}

void OutputFile::Commit() {
  Finish();
  Place();
}

void WriteOutput(const std::string& path, std::string_view bytes) {
  OutputFile file(path);
  file.Write(bytes);
  file.Commit();
}

void WriteOutputs(std::initializer_list<OutputContent> outputs) {
  std::vector<std::unique_ptr<OutputFile>> files;
  for (const OutputContent& output : outputs) files.push_back(std::make_unique<OutputFile>(output.path));
  auto file = files.begin();
  for (const OutputContent& output : outputs) (*file++)->Write(output.bytes);
  // A device or stdout fails only when flushed: every output is finished
  // before any takes its target's place.
  for (const auto& opened : files) opened->Finish();
  for (const auto& opened : files) opened->Place();
}

void RefuseBinaryToTerminal(const std::string& path) {
  if (path == "-" && IsTerminal(stdout)) {
    throw CliError(ExitCode::kUsage, "refusing to write binary WBXML to a terminal; use -o FILE or a pipe");
  }
}

std::string PayloadOutput(const Arguments& arguments, const std::string& mainOutput) {
  const std::string path = arguments.ValueOr("--data-out", "");
  if (!arguments.Has("--data-out")) return path;
  if (path.empty()) throw CliError(ExitCode::kUsage, "option '--data-out' needs a file name or -");
  if (path == "-" && mainOutput == "-") {
    throw CliError(ExitCode::kUsage, "'--data-out -' needs -o for the main output, which goes to stdout");
  }
  RefuseBinaryToTerminal(path);
  return path;
}

}  // namespace kestrune::cli
