/*
 * Carries out the file operations with C library calls and getpid, converting each path to UTF-8
 * first.
 */
#include "component/script/file_access.h"

#include <unistd.h>

#include <cstdio>

#include "engine/utf8.h"

namespace kestrune::script_files {

std::FILE* OpenForReading(const OleString& path) { return std::fopen(ToUtf8(path).c_str(), "rb"); }

// With "x", fopen itself fails on an existing file, so no other process can slip in between a
// check and the creation.
std::FILE* CreateNew(const OleString& path) { return std::fopen(ToUtf8(path).c_str(), "wbx"); }

bool Replace(const OleString& from, const OleString& to) {
  // On POSIX, rename replaces an existing file at the target in one step.
  return std::rename(ToUtf8(from).c_str(), ToUtf8(to).c_str()) == 0;
}

void Remove(const OleString& path) { std::remove(ToUtf8(path).c_str()); }

unsigned long ProcessNumber() { return static_cast<unsigned long>(getpid()); }

}  // namespace kestrune::script_files
