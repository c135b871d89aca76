// The file operations that differ between targets. Paths are UTF-8.
#pragma once

#include <cstdio>
#include <string>

namespace kestrune::cli {

enum class PathKind {
  kMissing,
  kRegularFile,  // or a link to one
  kOther,        // a directory, a device, a pipe, or a path that cannot be examined
};

// What path names now, following links.
PathKind KindOf(const std::string& path);

// The path that a link resolves to, or path itself when it is no link.
std::string Resolved(const std::string& path);

// fopen in binary mode ("rb" or "wb"); null with errno set on failure.
std::FILE* OpenFile(const std::string& path, const char* mode);

// Creates path for writing, failing (null, errno EEXIST) when it exists.
std::FILE* CreateNewFile(const std::string& path);

// Gives file the permissions of the existing file model, where the target
// keeps them per file; quiet when it cannot.
void CopyPermissions(const std::string& model, std::FILE* file);

// Moves from over to, replacing to; on failure returns false with errno set.
bool MoveReplacing(const std::string& from, const std::string& to);

// Removes a file; quiet when it cannot.
void RemoveFile(const std::string& path);

// RemoveFile, and the removal of an empty directory, safe in a signal
// handler (quiet when they cannot).
void RemoveFileNow(const char* path);
void RemoveEmptyDirectoryNow(const char* path);

// A number that differs between processes running at once.
unsigned long ProcessNumber();

}  // namespace kestrune::cli
