/*
 * Creates the component in two COM steps, the class factory first and the instance from it second,
 * and turns a failed HRESULT from either step into a CliError with kInternal whose message names
 * the step and describes the result.
 */
#include "tools/kestrune_component.h"

#include "tools/call_result.h"
#include "tools/exit_status.h"

namespace kestrune::cli {
namespace {

void CheckCreation(HRESULT hr, const char* step) {
  if (FAILED(hr)) {
    throw CliError(ExitCode::kInternal, std::string("the component cannot be created: ") + step + " failed with " +
                                            DescribeHresult(hr));
  }
}

}  // namespace

ComPtr<IKestrune> CreateKestrune() {
  ComPtr<IClassFactory> factory;
  CheckCreation(DllGetClassObject(CLSID_Kestrune, IID_IClassFactory, factory.OutVoid()), "DllGetClassObject");
  ComPtr<IKestrune> instance;
  CheckCreation(factory->CreateInstance(nullptr, IID_IKestrune, instance.OutVoid()), "CreateInstance");
  return instance;
}

}  // namespace kestrune::cli
