// Result codes, the exceptions that carry a failure out of the engine, and
// the rules for both at an operation's edge.
#pragma once

#include <exception>

#include "platform/automation.h"

namespace kestrune {

// Returned by every interface method when an exception escaped its work.
constexpr HRESULT E_CAUGHT_EXCEPTION = static_cast<HRESULT>(0x80100010u);

class HResultException : public std::exception {
 public:
  explicit HResultException(HRESULT hr) noexcept : m_hr(hr) {}
  HRESULT Error() const noexcept { return m_hr; }
  const char* what() const noexcept override { return "HRESULT failure"; }

 private:
  HRESULT m_hr;
};

// Raised with E_OUTOFMEMORY when a string cannot be allocated.
class CAtlException : public HResultException {
 public:
  using HResultException::HResultException;
};

// Raised by the DOM adaptor when the parser reports a failure.
class _com_error : public HResultException {
 public:
  using HResultException::HResultException;
};

[[noreturn]] inline void ThrowOutOfMemory() { throw CAtlException(E_OUTOFMEMORY); }

// Turns a failed DOM call into the DOM error exception.
inline void ThrowIfDomFailed(HRESULT hr) {
  if (FAILED(hr)) throw _com_error(hr);
}

// An output parameter that a result is about to be stored through. A null
// one raises HResultException(E_POINTER) there, so the call ends as a caught
// exception and what earlier steps wrote stays written.
template <typename T>
T* Required(T* out) {
  if (out == nullptr) throw HResultException(E_POINTER);
  return out;
}

// The result of work, or E_CAUGHT_EXCEPTION for any exception it raised:
// the one catch-all of the builders, the interface methods and the exports,
// so that no exception crosses the binary interface.
template <typename Work>
HRESULT CatchingEveryException(Work&& work) noexcept {
  try {
    return work();
  } catch (...) {
    return E_CAUGHT_EXCEPTION;
  }
}

}  // namespace kestrune
