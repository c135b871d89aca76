#include "bindings/c/arguments.h"

#include <cstring>
#include <limits>
#include <string_view>

#include "engine/utf8.h"

namespace kestrune::capi {
namespace {

constexpr std::size_t kMaxCount = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

}  // namespace

Outcome TextArgument(const char* text, std::size_t size, UniqueBstr& out) {
  if (text == nullptr && size > 0) return {E_POINTER, kNullArgument};
  if (size > kMaxCount) return {E_INVALIDARG, "the text is longer than 2 GB"};
  const std::string_view utf8(text == nullptr ? "" : text, size);
  // A COM text ends at its first NUL: here the rest would be lost unseen.
  if (std::memchr(utf8.data(), 0, utf8.size()) != nullptr) return {E_INVALIDARG, "the text holds a NUL byte"};
  bool replaced = false;
  UniqueBstr converted = AllocateUtf16(utf8, &replaced);
  if (replaced) return {E_INVALIDARG, "the text is not valid UTF-8"};
  out = std::move(converted);
  return {S_OK};
}

Outcome BytesArgument(const std::uint8_t* bytes, std::size_t size, std::int32_t& count) {
  if (bytes == nullptr && size > 0) return {E_POINTER, kNullArgument};
  if (size > kMaxCount) return {E_INVALIDARG, "more than 2 GB of bytes, which no byte array holds"};
  count = static_cast<std::int32_t>(size);
  return {S_OK};
}

}  // namespace kestrune::capi
