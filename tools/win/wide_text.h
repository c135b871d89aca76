// UTF-8 <-> the UTF-16 that the Windows API takes.
#pragma once

#include <string>

namespace kestrune::cli {

std::wstring Widened(const std::string& utf8);
std::string Narrowed(const wchar_t* wide);

}  // namespace kestrune::cli
