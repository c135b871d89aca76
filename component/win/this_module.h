// The loaded module file this code is part of.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace kestrune {

HMODULE ThisModule();

// The module's full path; empty when it cannot be read.
std::wstring ThisModulePath();

// The bytes of the module's resource (type, id); empty when there is none.
std::string_view ThisModuleResource(const wchar_t* type, UINT id);

}  // namespace kestrune
