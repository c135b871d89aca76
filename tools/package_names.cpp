#include "tools/package_names.h"

#include <cstdio>

namespace kestrune::cli {
namespace {

constexpr std::string_view kExtension = ".wbxml";
constexpr std::size_t kMinDigits = 6;
constexpr std::size_t kMaxDigits = 19;  // fits 64 bits

}  // namespace

std::string PackageName(std::uint64_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "%06llu.wbxml", static_cast<unsigned long long>(number));
  return name;
}

std::optional<std::uint64_t> PackageNumber(std::string_view name) {
  if (name.size() < kExtension.size() || name.substr(name.size() - kExtension.size()) != kExtension) return {};
  const std::string_view digits = name.substr(0, name.size() - kExtension.size());
  if (digits.size() < kMinDigits || digits.size() > kMaxDigits) return {};
  std::uint64_t number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return {};
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  // One name per number: no zeros in front beyond the six digits.
  if (PackageName(number) != name) return {};
  return number;
}

}  // namespace kestrune::cli
