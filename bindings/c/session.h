// A session of the C API: what one component object holds (the engine, with
// its tag table, open-element stack and document), the turn its calls take,
// and the reason of its last failure.
#pragma once

#include <memory>

#include "engine/wbxml_converter.h"
#include "kestrune/kestrune_c.h"
#include "platform/apartment.h"
#include "platform/critical_section_scope.h"
#include "platform/errors.h"
#include "platform/sync.h"

namespace kestrune::capi {

// An operation's end: its result and, for a failure, why (a static text).
struct Outcome {
  HRESULT result;
  const char* reason = "";
};

}  // namespace kestrune::capi

struct kestrune_session {
  // The calling threads need no COM of their own: the parser's objects live
  // in the process's multithreaded apartment, kept while the engine lives.
  kestrune::platform::MultithreadedApartmentUse apartment;
  // Null when the engine could not be made: every operation fails then.
  std::unique_ptr<kestrune::CWbxmlConverter> engine;
  kestrune::platform::CriticalSection turn;

  // The last failure, under its own lock so that reading it never waits on
  // a running call.
  void Remember(const kestrune::capi::Outcome& outcome) {
    const kestrune::CriticalSectionScope held(failureLock);
    lastFailure = outcome;
  }
  kestrune::capi::Outcome LastFailure() const {
    const kestrune::CriticalSectionScope held(failureLock);
    return lastFailure;
  }

 private:
  mutable kestrune::platform::CriticalSection failureLock;
  kestrune::capi::Outcome lastFailure{S_OK, ""};
};

namespace kestrune::capi {

constexpr const char* kNoEngine = "the session has no engine: its XML parser could not be made";
constexpr const char* kCaught = "an exception escaped the engine (out of memory, or a failing parser call)";
constexpr const char* kNullSession = "the session is a null pointer";
constexpr const char* kNullArgument = "a required pointer argument is null";

// The frame of every operation: E_POINTER for a null session, then body
// (session), whose failure's reason is remembered; anything thrown ends as
// E_CAUGHT_EXCEPTION, as at the COM interface. The body reads the caller's
// arguments on its own and reaches the engine through InTurn.
template <class Body>
kestrune_result Run(kestrune_session* session, Body&& body) noexcept {
  if (session == nullptr) return E_POINTER;
  Outcome outcome{E_CAUGHT_EXCEPTION, kCaught};
  try {
    outcome = body(*session);
  } catch (...) {
    outcome = {E_CAUGHT_EXCEPTION, kCaught};
  }
  if (FAILED(outcome.result)) session->Remember(outcome);
  return outcome.result;
}

// work (engine) in the session's turn; E_FAIL without an engine.
template <class Work>
Outcome InTurn(kestrune_session& session, Work&& work) {
  if (session.engine == nullptr) return {E_FAIL, kNoEngine};
  const CriticalSectionScope held(session.turn);
  return work(*session.engine);
}

// The outcome of an engine result: failReason for E_FAIL, the reasons of
// the frame and of the parser for the others.
inline Outcome Explain(HRESULT result, const char* failReason) {
  if (SUCCEEDED(result)) return {result};
  if (result == E_FAIL) return {result, failReason};
  if (result == E_CAUGHT_EXCEPTION) return {result, kCaught};
  return {result, "the XML parser reported a failure"};
}

// A check that passes when every pointer given is non-null.
template <class... Pointers>
Outcome NonNull(const Pointers*... pointers) {
  const bool all = ((pointers != nullptr) && ...);
  return all ? Outcome{S_OK} : Outcome{E_POINTER, kNullArgument};
}

}  // namespace kestrune::capi
