/*
 * Takes the class factory straight from DllGetClassObject and an instance from the factory;
 * CheckCreation throws at the first step that fails.
 */
#include "tools/kestrune_component.h"

namespace kestrune::cli {

ComPtr<IKestrune> CreateKestrune() {
  ComPtr<IClassFactory> factory;
  CheckCreation(DllGetClassObject(CLSID_Kestrune, IID_IClassFactory, factory.OutVoid()), "DllGetClassObject");
  ComPtr<IKestrune> instance;
  CheckCreation(factory->CreateInstance(nullptr, IID_IKestrune, instance.OutVoid()), "CreateInstance");
  return instance;
}

}  // namespace kestrune::cli
