// What the script class's file calls need of the platform; one file per
// target implements it.
#pragma once

#include <cstdio>
#include <string>

#include "platform/ole_string.h"

namespace kestrune::script_files {

// Opens path ("rb"), or creates it when it does not exist yet ("wb", never
// over an existing file); null with errno set on failure.
std::FILE* OpenForReading(const OleString& path);
std::FILE* CreateNew(const OleString& path);
// Renames from over to; false with errno set on failure.
bool Replace(const OleString& from, const OleString& to);
void Remove(const OleString& path);
// Tells temporary names of concurrent processes apart.
unsigned long ProcessNumber();

}  // namespace kestrune::script_files
