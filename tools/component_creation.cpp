#include "tools/call_result.h"
#include "tools/exit_status.h"
#include "tools/kestrune_component.h"

namespace kestrune::cli {

void CheckCreation(HRESULT hr, const char* step) {
  if (hr == E_OUTOFMEMORY) throw CliError(ExitCode::kInternal, "out of memory");
  if (FAILED(hr)) {
    throw CliError(ExitCode::kInternal,
                   std::string("the component cannot be created: ") + step + " failed with " + DescribeResult(hr));
  }
}

}  // namespace kestrune::cli
