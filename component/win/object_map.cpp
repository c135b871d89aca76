// The module's classes and the module object, both set up at load: the
// class for compiled clients and the one for scripts.
#include "component/kestrune_object.h"
#include "component/module.h"
#include "component/script/win/script_object.h"

namespace kestrune {
namespace {

ClassEntry g_objectMap[] = {
    {&CKestrune::GetObjectCLSID(), &CKestrune::CreateInstance, CKestrune::kRegistryResource, {}},
    {&CKestruneScript::GetObjectCLSID(), &CKestruneScript::CreateInstance, CKestruneScript::kRegistryResource, {}},
};

CComModule g_module(g_objectMap, sizeof g_objectMap / sizeof g_objectMap[0]);

}  // namespace

CComModule& Module() { return g_module; }

}  // namespace kestrune
