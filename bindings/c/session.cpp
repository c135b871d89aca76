// Sessions, buffers and the texts of results and failures.
#include <new>

#include "bindings/c/session.h"
#include "dom_backends/platform_dom_document.h"

using kestrune::capi::Outcome;

kestrune_result kestrune_session_create(kestrune_session** session) {
  if (session == nullptr) return E_POINTER;
  auto* made = new (std::nothrow) kestrune_session;
  if (made == nullptr) return E_OUTOFMEMORY;
  try {
    made->engine = std::make_unique<kestrune::CWbxmlConverter>(kestrune::CreatePlatformDomDocument);
  } catch (...) {
    // As a component object without an engine: the operations report E_FAIL.
  }
  *session = made;
  return S_OK;
}

void kestrune_session_destroy(kestrune_session* session) { delete session; }

kestrune_result kestrune_set_version(kestrune_session* session, uint32_t /*version*/) {
  return session == nullptr ? E_POINTER : S_OK;
}

void kestrune_free(void* buffer) { CoTaskMemFree(buffer); }

const char* kestrune_last_failure(const kestrune_session* session, kestrune_result* result) {
  const Outcome last = session == nullptr ? Outcome{E_POINTER, kestrune::capi::kNullSession} : session->LastFailure();
  if (result != nullptr) *result = last.result;
  return last.reason;
}
