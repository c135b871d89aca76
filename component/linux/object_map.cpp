// The module's one class and the module object, both set up at load. The
// script class needs the platform's automation runtime and is not here.
#include "component/kestrune_object.h"
#include "component/module.h"

namespace kestrune {
namespace {

ClassEntry g_objectMap[] = {
    {&CKestrune::GetObjectCLSID(), &CKestrune::CreateInstance, CKestrune::kRegistryResource, {}},
};

CComModule g_module(g_objectMap, sizeof g_objectMap / sizeof g_objectMap[0]);

}  // namespace

CComModule& Module() { return g_module; }

}  // namespace kestrune
