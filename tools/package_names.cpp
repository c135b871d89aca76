#include "tools/package_names.h"

namespace kestrune::cli {
namespace {

constexpr std::string_view kExtension = ".wbxml";
constexpr std::size_t kMinDigits = 6;
constexpr std::size_t kMaxDigits = 19;  // fits 64 bits

}  // namespace

void FormatPackageName(std::uint64_t number, char* name) {
  char digits[24];  // the 20 of any 64-bit number
  std::size_t count = 0;
  for (; number > 0 || count < kMinDigits; number /= 10) digits[count++] = static_cast<char>('0' + number % 10);
  std::size_t at = 0;
  while (count > 0) name[at++] = digits[--count];
  for (const char c : kExtension) name[at++] = c;
  name[at] = '\0';
}

std::string PackageName(std::uint64_t number) {
  char name[kPackageNameRoom];
  FormatPackageName(number, name);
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
