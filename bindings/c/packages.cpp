// The four request builders: CreateExecutePackage, CreateGetStatusPackage,
// CreateRequestDataPackage and CreateSupplyDataPackage, the windowed way.
#include <algorithm>
#include <cstring>

#include "bindings/c/arguments.h"
#include "bindings/c/results_out.h"
#include "bindings/c/session.h"

using kestrune::CWbxmlConverter;
using kestrune::ScopedVariant;
using kestrune::UniqueBstr;
using namespace kestrune::capi;

namespace {

constexpr const char* kRequestDoesNotLoad =
    "the request's XML does not load inside its package document (not well-formed, a DOCTYPE, or too deep)";
constexpr const char* kSupplyDataFails =
    "the SupplyData XML does not load inside its package document, or holds no SID element";
constexpr const char* kNoRoomForPayload =
    "max_object_size leaves no room for payload: below 256, or 256 with a payload";

// build (engine, variant) in the session's turn, its package handed to the
// caller on success.
template <class Build>
Outcome BuildPackage(kestrune_session& session, uint8_t** package, size_t* package_size, const char* failReason,
                     Build&& build) {
  ScopedVariant stored;
  const Outcome outcome =
      InTurn(session, [&](CWbxmlConverter& engine) { return Explain(build(engine, stored.Get()), failReason); });
  if (FAILED(outcome.result)) return outcome;
  size_t size = 0;
  Give(CopyBytes(stored.Ref(), size), package);
  *package_size = size;
  return outcome;
}

// The text argument and the package's outputs, checked.
Outcome RequestArguments(const char* xml, size_t xml_size, uint8_t** package, size_t* package_size, UniqueBstr& text) {
  const Outcome outcome = NonNull(package, package_size);
  if (FAILED(outcome.result)) return outcome;
  return TextArgument(xml, xml_size, text);
}

// A byte array holding count bytes from bytes.
void StoreWindow(const uint8_t* bytes, std::int32_t count, VARIANT& window) {
  const HRESULT hr = kestrune::WriteByteArray(
      count, [&](BYTE* data) { std::memcpy(data, bytes, static_cast<size_t>(count)); }, &window);
  if (FAILED(hr)) kestrune::ThrowOutOfMemory();
}

}  // namespace

kestrune_result kestrune_execute_package(kestrune_session* session, const char* xml, size_t xml_size, uint8_t** package,
                                         size_t* package_size) {
  return Run(session, [&](kestrune_session& s) {
    UniqueBstr text;
    const Outcome outcome = RequestArguments(xml, xml_size, package, package_size, text);
    if (FAILED(outcome.result)) return outcome;
    return BuildPackage(s, package, package_size, kRequestDoesNotLoad, [&](CWbxmlConverter& engine, VARIANT* out) {
      return engine.BuildExecutePackage(text.Get(), out);
    });
  });
}

kestrune_result kestrune_get_status_package(kestrune_session* session, uint32_t task_id, uint8_t** package,
                                            size_t* package_size) {
  return Run(session, [&](kestrune_session& s) {
    const Outcome outcome = NonNull(package, package_size);
    if (FAILED(outcome.result)) return outcome;
    return BuildPackage(s, package, package_size, kRequestDoesNotLoad, [&](CWbxmlConverter& engine, VARIANT* out) {
      return engine.BuildGetStatusPackage(task_id, out);
    });
  });
}

kestrune_result kestrune_request_data_package(kestrune_session* session, const char* xml, size_t xml_size,
                                              uint32_t task_id, uint8_t** package, size_t* package_size) {
  return Run(session, [&](kestrune_session& s) {
    UniqueBstr text;
    const Outcome outcome = RequestArguments(xml, xml_size, package, package_size, text);
    if (FAILED(outcome.result)) return outcome;
    return BuildPackage(s, package, package_size, kRequestDoesNotLoad, [&](CWbxmlConverter& engine, VARIANT* out) {
      return engine.BuildRequestDataPackage(text.Get(), task_id, out);
    });
  });
}

kestrune_result kestrune_supply_data_package(kestrune_session* session, const char* xml, size_t xml_size,
                                             uint32_t task_id, uint32_t max_object_size, const uint8_t* payload,
                                             size_t payload_size, size_t* carried, uint8_t** package,
                                             size_t* package_size) {
  return Run(session, [&](kestrune_session& s) {
    UniqueBstr text;
    Outcome outcome = NonNull(carried);
    if (SUCCEEDED(outcome.result)) outcome = RequestArguments(xml, xml_size, package, package_size, text);
    if (FAILED(outcome.result)) return outcome;
    if (payload == nullptr && payload_size > 0) return Outcome{E_POINTER, kNullArgument};
    if (max_object_size < KESTRUNE_SUPPLY_DATA_ALLOWANCE) return Outcome{E_INVALIDARG, kNoRoomForPayload};
    // The window: the chunk the package carries and, when more follows, one
    // byte beyond it, which the engine hands back and this call drops.
    const size_t limit = max_object_size - KESTRUNE_SUPPLY_DATA_ALLOWANCE;
    const size_t chunk = std::min(payload_size, limit);
    const size_t window = chunk < payload_size ? chunk + 1 : chunk;
    std::int32_t count = 0;
    outcome = BytesArgument(payload, window, count);
    if (FAILED(outcome.result)) return outcome;
    ScopedVariant data;
    if (count > 0) StoreWindow(payload, count, *data.Get());
    outcome = BuildPackage(s, package, package_size, kSupplyDataFails, [&](CWbxmlConverter& engine, VARIANT* out) {
      return engine.BuildSupplyDataPackage(text.Get(), task_id, max_object_size, data.Get(), out);
    });
    if (outcome.result == E_INVALIDARG) outcome.reason = kNoRoomForPayload;
    if (SUCCEEDED(outcome.result)) *carried = chunk;
    return outcome;
  });
}
