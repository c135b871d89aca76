#include "tools/file_system.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "tools/win/wide_text.h"

namespace kestrune::cli {
namespace {

int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    default: return EIO;
  }
}

}  // namespace

PathKind KindOf(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Widened(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PathKind::kMissing : PathKind::kOther;
  }
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)) == 0
             ? PathKind::kRegularFile
             : PathKind::kOther;
}

std::string Resolved(const std::string& path) { return path; }

std::FILE* OpenFile(const std::string& path, const char* mode) {
  const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(Widened(path).c_str(), wideMode.c_str());
}

// Shared for deletion, so that Ctrl-C's handler, in a thread of its own,
// can remove a file that the command still has open.
std::FILE* CreateNewFile(const std::string& path) {
  const HANDLE handle = CreateFileW(Widened(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = ErrnoOf(GetLastError());
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "wb");
  if (file == nullptr) _close(fd);
  return file;
}

void CopyPermissions(const std::string&, std::FILE*) {}

bool MoveReplacing(const std::string& from, const std::string& to) {
  if (MoveFileExW(Widened(from).c_str(), Widened(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  errno = ErrnoOf(GetLastError());
  return false;
}

void RemoveFile(const std::string& path) { _wunlink(Widened(path).c_str()); }

// The console's handler runs in a thread of its own, where allocating is safe.
void RemoveFileNow(const char* path) {
  try {
    RemoveFile(path);
  } catch (...) {  // out of memory: quiet, as when the removal fails
  }
}

void RemoveEmptyDirectoryNow(const char* path) {
  try {
    _wrmdir(Widened(path).c_str());
  } catch (...) {
  }
}

unsigned long ProcessNumber() { return GetCurrentProcessId(); }

}  // namespace kestrune::cli
