#include "component/script/script_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "component/script/file_access.h"
#include "component/script/script_error.h"
#include "engine/utf8.h"
#include "platform/unique_resource.h"

namespace kestrune {
namespace {

constexpr std::size_t kMaxBytes = std::numeric_limits<std::int32_t>::max();
constexpr int kTemporaryAttempts = 100;

using FileHandle = UniqueResource<std::FILE, std::fclose>;

[[noreturn]] void ThrowIo(OleStringView path, const char* what, int error) {
  throw ScriptError(E_FAIL, ToUtf8(path) + ": " + what + ": " + std::strerror(error));
}

OleString CheckedPath(OleStringView path) {
  if (path.empty()) ThrowInvalidArgument("Path must name a file, not ''");
  if (path.find(OLECHAR(0)) != OleStringView::npos) ThrowInvalidArgument("Path must not hold a NUL character");
  return OleString(path);
}

}  // namespace

ByteString ReadFileBytes(OleStringView given) {
  const OleString path = CheckedPath(given);
  const FileHandle file(script_files::OpenForReading(path));
  if (!file) ThrowIo(path, "cannot open", errno);
  ByteString bytes;
  char block[1 << 16];
  for (;;) {
    const std::size_t read = std::fread(block, 1, sizeof block, file.get());
    if (bytes.size() + read > kMaxBytes) ThrowInvalidArgument(ToUtf8(path) + ": larger than 2147483647 bytes");
    bytes.append(block, read);
    if (read < sizeof block) break;
  }
  if (std::ferror(file.get())) ThrowIo(path, "cannot read", errno);
  return bytes;
}

void WriteFileBytes(OleStringView given, const BYTE* bytes, std::size_t size) {
  const OleString path = CheckedPath(given);
  OleString temporary;
  FileHandle file;
  const std::string stem = "." + std::to_string(script_files::ProcessNumber()) + "-";
  for (int attempt = 0; !file && attempt < kTemporaryAttempts; ++attempt) {
    temporary = path + FromUtf8(".kestrune" + stem + std::to_string(attempt));
    file.reset(script_files::CreateNew(temporary));
    if (!file && errno != EEXIST) break;
  }
  if (!file) ThrowIo(path, "cannot create", errno);
  // fwrite may not be given a null buffer, which an empty array can have.
  const bool written = (size == 0 || std::fwrite(bytes, 1, size, file.get()) == size) && std::fflush(file.get()) == 0;
  const int writeError = errno;
  const bool closed = std::fclose(file.release()) == 0;
  if (!written || !closed) {
    script_files::Remove(temporary);
    ThrowIo(path, "cannot write", written ? errno : writeError);
  }
  if (!script_files::Replace(temporary, path)) {
    const int error = errno;
    script_files::Remove(temporary);
    ThrowIo(path, "cannot replace", error);
  }
}

}  // namespace kestrune
