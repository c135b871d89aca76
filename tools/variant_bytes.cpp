#include "tools/variant_bytes.h"

#include <cstdint>
#include <new>

#include "engine/byte_array.h"
#include "platform/automation_holders.h"
#include "tools/exit_status.h"

namespace kestrune::cli {

// VariantToBytes also gives null when its copy finds no memory: an array
// that holds bytes then is no empty result.
ByteString ByteArrayCopy(const VARIANT& variant) {
  std::int32_t count = 0;
  const TaskMemBytes bytes = VariantToBytes(variant, &count);
  if (bytes) return ByteString(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(count));
  SAFEARRAY* const array = ArrayHeldBy(variant);
  const SafeArrayDataAccess access(array);
  if (access.Ok() && BytesTaken(*array, access.Data()) > 0) throw std::bad_alloc();
  return ByteString();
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
