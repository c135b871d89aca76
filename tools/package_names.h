// The names of SupplyData packages in a directory: NNNNNN.wbxml in sending
// order from 000001, with more digits once six are not enough.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune::cli {

std::string PackageName(std::uint64_t number);

// Room for any package name and its NUL.
constexpr std::size_t kPackageNameRoom = 32;

// PackageName written into name (kPackageNameRoom chars) with a NUL after
// it; safe in a signal handler, which may not allocate.
void FormatPackageName(std::uint64_t number, char* name);

// The number of a package name; none for any other name.
std::optional<std::uint64_t> PackageNumber(std::string_view name);

}  // namespace kestrune::cli
