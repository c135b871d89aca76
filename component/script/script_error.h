// A failed call of the script class: its result code and why, which the
// call's frame turns into the error object scripts read.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "platform/automation.h"
#include "platform/result_name.h"

namespace kestrune {

class ScriptError : public std::exception {
 public:
  // reason: UTF-8, what went wrong in the words the tool uses.
  ScriptError(HRESULT hr, std::string reason) : m_hr(hr), m_reason(std::move(reason)) {}
  HRESULT Error() const noexcept { return m_hr; }
  const std::string& Reason() const noexcept { return m_reason; }
  const char* what() const noexcept override { return m_reason.c_str(); }

 private:
  HRESULT m_hr;
  std::string m_reason;
};

[[noreturn]] inline void ThrowInvalidArgument(std::string reason) {
  throw ScriptError(E_INVALIDARG, std::move(reason));
}

// "CALL failed with NAME (0x...): REASON", the description scripts see.
std::string DescribeFailure(std::string_view call, HRESULT hr, std::string_view reason);

}  // namespace kestrune
