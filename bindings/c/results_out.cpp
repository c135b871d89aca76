#include "bindings/c/results_out.h"

#include <cstring>

#include "platform/errors.h"

namespace kestrune::capi {

TaskMemBytes CopyText(std::string_view utf8) {
  TaskMemBytes text(static_cast<BYTE*>(CoTaskMemAlloc(utf8.size() + 1)));
  if (text == nullptr) ThrowOutOfMemory();
  std::memcpy(text.get(), utf8.data(), utf8.size());
  text[utf8.size()] = 0;
  return text;
}

TaskMemBytes CopyBytes(const VARIANT& array, std::size_t& size) {
  size = 0;
  SAFEARRAY* held = ArrayHeldBy(array);
  if (held == nullptr || BytesHeld(*held) == 0) return nullptr;
  std::int32_t count = 0;
  TaskMemBytes bytes = VariantToBytes(array, &count);
  if (bytes == nullptr) ThrowOutOfMemory();
  size = static_cast<std::size_t>(count);
  return bytes;
}

}  // namespace kestrune::capi
