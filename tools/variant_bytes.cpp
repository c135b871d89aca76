#include "tools/variant_bytes.h"

#include "engine/byte_array.h"
#include "tools/exit_status.h"

namespace kestrune::cli {

ByteString BytesOf(const VARIANT& variant) {
  std::int32_t count = 0;
  const TaskMemBytes bytes = VariantToBytes(variant, &count);
  return bytes ? ByteString(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(count)) : ByteString();
}

void StoreBytes(std::string_view bytes, ScopedVariant& variant) {
  VariantClear(variant.Get());
  if (bytes.empty()) return;
  const HRESULT hr = BytesToVariant(reinterpret_cast<const BYTE*>(bytes.data()),
                                    static_cast<std::int32_t>(bytes.size()), variant.Get());
  if (FAILED(hr)) {
    VariantClear(variant.Get());
    throw CliError(ExitCode::kInternal, "out of memory for a byte array of " + std::to_string(bytes.size()) + " bytes");
  }
}

}  // namespace kestrune::cli
