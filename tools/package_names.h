// The names of SupplyData packages in a directory: NNNNNN.wbxml in sending
// order from 000001, with more digits once six are not enough.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune::cli {

std::string PackageName(std::uint64_t number);

// The number of a package name; none for any other name.
std::optional<std::uint64_t> PackageNumber(std::string_view name);

}  // namespace kestrune::cli
