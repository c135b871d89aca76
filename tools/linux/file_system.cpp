#include "tools/file_system.h"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrune::cli {

PathKind KindOf(const std::string& path) {
  struct stat status {};
  // Only ENOENT counts as missing; another failure, such as a directory that may not be searched,
  // gives kOther.
  if (stat(path.c_str(), &status) != 0) return errno == ENOENT ? PathKind::kMissing : PathKind::kOther;
  return S_ISREG(status.st_mode) ? PathKind::kRegularFile : PathKind::kOther;
}

std::string Resolved(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) == nullptr ? path : std::string(resolved);
}

std::FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

std::FILE* CreateNewFile(const std::string& path) {
  // O_EXCL makes the test and the creation one step, so two processes cannot both create path.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  // fdopen takes over the descriptor only when it succeeds.
  if (file == nullptr) close(fd);
  return file;
}

void CopyPermissions(const std::string& model, std::FILE* file) {
  struct stat status {};
  if (stat(model.c_str(), &status) == 0) fchmod(fileno(file), status.st_mode & 07777);
}

bool MoveReplacing(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

void RemoveFile(const std::string& path) { unlink(path.c_str()); }

void RemoveFileNow(const char* path) { unlink(path); }

void RemoveEmptyDirectoryNow(const char* path) { rmdir(path); }

unsigned long ProcessNumber() { return static_cast<unsigned long>(getpid()); }

}  // namespace kestrune::cli
