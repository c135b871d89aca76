#include "component/script/script_error.h"

namespace kestrune {

std::string DescribeFailure(std::string_view call, HRESULT hr, std::string_view reason) {
  return std::string(call) + " failed with " + DescribeResult(hr) + ": " + std::string(reason);
}

}  // namespace kestrune
