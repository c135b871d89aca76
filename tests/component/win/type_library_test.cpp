// The type library as clients find it: through the registry.
#include <string>
#include <vector>

#include "tests/component/component_test_support.h"

namespace kestrune::test {
namespace {

struct Parameter {
  const char* name;
  const char* type;
  USHORT flags;
};

struct Method {
  const char* name;
  std::vector<Parameter> parameters;
};

constexpr USHORT kIn = PARAMFLAG_FIN;
constexpr USHORT kOut = PARAMFLAG_FOUT;
constexpr USHORT kRetval = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;

const std::vector<Method> kMethods = {
    {"CreateExecutePackage", {{"bstrXml", "BSTR", kIn}, {"pvarWbxml", "VARIANT*", kRetval}}},
    {"CreateGetStatusPackage", {{"dwID", "ULONG", kIn}, {"pvarWbxml", "VARIANT*", kRetval}}},
    {"CreateSupplyDataPackage",
     {{"bstrXml", "BSTR", kIn},
      {"dwID", "ULONG", kIn},
      {"dwMaxObjSize", "ULONG", kIn},
      {"pvarData", "VARIANT*", kIn | kOut},
      {"pvarWbxml", "VARIANT*", kRetval}}},
    {"CreateRequestDataPackage",
     {{"bstrXml", "BSTR", kIn}, {"dwID", "ULONG", kIn}, {"pvarWbxml", "VARIANT*", kRetval}}},
    {"GetStatus",
     {{"varWbxml", "VARIANT", kIn},
      {"lpdwID", "ULONG*", kOut},
      {"lpdwStatus", "ULONG*", kOut},
      {"pbstrXml", "BSTR*", kOut},
      {"pvarData", "VARIANT*", kRetval}}},
    {"SetVersion", {{"dwVersion", "ULONG", kIn}}},
    {"ConvertToXML", {{"varWbxml", "VARIANT", kIn}, {"pbstrXml", "BSTR*", kRetval}}},
    {"ConvertToWBXML", {{"bstrXml", "BSTR", kIn}, {"pvarWbxml", "VARIANT*", kRetval}}},
};

std::string TypeText(const TYPEDESC& type) {
  switch (type.vt) {
    case VT_BSTR: return "BSTR";
    case VT_UI4: return "ULONG";
    case VT_VARIANT: return "VARIANT";
    case VT_HRESULT: return "HRESULT";
    case VT_PTR: return TypeText(*type.lptdesc) + "*";
    default: return "vt " + std::to_string(type.vt);
  }
}

std::string Narrow(BSTR text) { return text == nullptr ? std::string() : std::string(text, text + SysStringLen(text)); }

// The identifier of the type info's implemented type at index: an
// interface's base, a coclass's default interface; GUID_NULL when unread.
GUID ImplementedGuid(ITypeInfo& info, UINT index = 0) {
  GUID guid = GUID_NULL;
  HREFTYPE reference = 0;
  ComPtr<ITypeInfo> implemented;
  TYPEATTR* attributes = nullptr;
  if (info.GetRefTypeOfImplType(index, &reference) == S_OK &&
      info.GetRefTypeInfo(reference, implemented.Out()) == S_OK && implemented->GetTypeAttr(&attributes) == S_OK) {
    guid = attributes->guid;
    implemented->ReleaseTypeAttr(attributes);
  }
  return guid;
}

class RegisteredTypeLibrary : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(LoadRegTypeLib(LIBID_KESTRUNELib, 1, 0, 0, library.Out()), S_OK); }

  ComPtr<ITypeInfo> TypeInfo(REFGUID guid) {
    ComPtr<ITypeInfo> info;
    EXPECT_EQ(library->GetTypeInfoOfGuid(guid, info.Out()), S_OK);
    return info;
  }

  ComPtr<ITypeLib> library;
};

TEST_F(RegisteredTypeLibrary, IsKestruneLibVersionOneForThePlatformOfTheModule) {
  TLIBATTR* attributes = nullptr;
  ASSERT_EQ(library->GetLibAttr(&attributes), S_OK);
  EXPECT_EQ(attributes->syskind, sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32);
  EXPECT_EQ(attributes->wMajorVerNum, 1);
  EXPECT_EQ(attributes->wMinorVerNum, 0);
  library->ReleaseTLibAttr(attributes);
  BSTR name = nullptr;
  ASSERT_EQ(library->GetDocumentation(-1, &name, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(Narrow(name), "KESTRUNELib");
  SysFreeString(name);
}

TEST_F(RegisteredTypeLibrary, InterfaceIsOleAutomationNotDualAndDerivesFromIUnknown) {
  const ComPtr<ITypeInfo> info = TypeInfo(IID_IKestrune);
  ASSERT_TRUE(info);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
  EXPECT_EQ(attributes->typekind, TKIND_INTERFACE);
  EXPECT_EQ(attributes->cFuncs, kMethods.size());
  EXPECT_EQ(attributes->cImplTypes, 1);
  EXPECT_TRUE(attributes->wTypeFlags & TYPEFLAG_FOLEAUTOMATION);
  EXPECT_FALSE(attributes->wTypeFlags & TYPEFLAG_FDUAL);
  EXPECT_FALSE(attributes->wTypeFlags & TYPEFLAG_FDISPATCHABLE);
  info->ReleaseTypeAttr(attributes);
  EXPECT_TRUE(IsEqualGUID(ImplementedGuid(*info.Get()), IID_IUnknown));
}

TEST_F(RegisteredTypeLibrary, MethodsInOrderWithMemberIdsNamesTypesAndDirections) {
  const ComPtr<ITypeInfo> info = TypeInfo(IID_IKestrune);
  ASSERT_TRUE(info);
  for (UINT index = 0; index < kMethods.size(); ++index) {
    const Method& method = kMethods[index];
    SCOPED_TRACE(method.name);
    FUNCDESC* function = nullptr;
    ASSERT_EQ(info->GetFuncDesc(index, &function), S_OK);
    EXPECT_EQ(static_cast<unsigned>(function->memid), 0x60010000u + index);
    EXPECT_EQ(function->funckind, FUNC_PUREVIRTUAL);
    EXPECT_EQ(function->invkind, INVOKE_FUNC);
    EXPECT_EQ(TypeText(function->elemdescFunc.tdesc), "HRESULT");
    ASSERT_EQ(static_cast<std::size_t>(function->cParams), method.parameters.size());

    BSTR names[8] = {};
    UINT count = 0;
    ASSERT_EQ(info->GetNames(function->memid, names, 8, &count), S_OK);
    ASSERT_EQ(count, method.parameters.size() + 1);
    EXPECT_EQ(Narrow(names[0]), method.name);
    for (std::size_t p = 0; p < method.parameters.size(); ++p) {
      const ELEMDESC& parameter = function->lprgelemdescParam[p];
      EXPECT_EQ(Narrow(names[p + 1]), method.parameters[p].name);
      EXPECT_EQ(TypeText(parameter.tdesc), method.parameters[p].type) << method.parameters[p].name;
      EXPECT_EQ(parameter.paramdesc.wParamFlags, method.parameters[p].flags) << method.parameters[p].name;
    }
    for (UINT n = 0; n < count; ++n) SysFreeString(names[n]);
    info->ReleaseFuncDesc(function);
  }
}

TEST_F(RegisteredTypeLibrary, CoclassIsCreatableWithIKestruneAsDefault) {
  const ComPtr<ITypeInfo> info = TypeInfo(CLSID_Kestrune);
  ASSERT_TRUE(info);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
  EXPECT_EQ(attributes->typekind, TKIND_COCLASS);
  EXPECT_TRUE(attributes->wTypeFlags & TYPEFLAG_FCANCREATE);
  EXPECT_EQ(attributes->cImplTypes, 1);
  info->ReleaseTypeAttr(attributes);

  INT flags = 0;
  ASSERT_EQ(info->GetImplTypeFlags(0, &flags), S_OK);
  EXPECT_TRUE(flags & IMPLTYPEFLAG_FDEFAULT);
  EXPECT_TRUE(IsEqualGUID(ImplementedGuid(*info.Get()), IID_IKestrune));
}

}  // namespace
}  // namespace kestrune::test

namespace kestrune::test {
namespace {

// The script class's interfaces: dual, so IDispatch and the virtual table
// both reach them. The library gives the dispatch side by identifier and
// the interface side (derived from IDispatch) through implemented type -1.
TEST_F(RegisteredTypeLibrary, ScriptInterfacesAreDualAndDeriveFromIDispatch) {
  for (const IID* iid :
       {&IID_IKestruneScript, &IID_IKestruneStatus, &IID_IKestrunePackages, &IID_IKestruneSupplyStep}) {
    SCOPED_TRACE(GuidText(*iid));
    const ComPtr<ITypeInfo> dispatch = TypeInfo(*iid);
    ASSERT_TRUE(dispatch);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(dispatch->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->typekind, TKIND_DISPATCH);
    EXPECT_TRUE(attributes->wTypeFlags & TYPEFLAG_FDUAL);
    dispatch->ReleaseTypeAttr(attributes);

    HREFTYPE vtableSide = 0;
    ASSERT_EQ(dispatch->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtableSide), S_OK);
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(dispatch->GetRefTypeInfo(vtableSide, info.Out()), S_OK);
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->typekind, TKIND_INTERFACE);
    EXPECT_TRUE(attributes->wTypeFlags & TYPEFLAG_FDUAL);
    EXPECT_TRUE(attributes->wTypeFlags & TYPEFLAG_FOLEAUTOMATION);
    info->ReleaseTypeAttr(attributes);
    EXPECT_TRUE(IsEqualGUID(ImplementedGuid(*info.Get()), IID_IDispatch));
  }
}

TEST_F(RegisteredTypeLibrary, ScriptCoclassIsCreatableWithIKestruneScriptAsDefault) {
  const ComPtr<ITypeInfo> info = TypeInfo(CLSID_KestruneScript);
  ASSERT_TRUE(info);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
  EXPECT_EQ(attributes->typekind, TKIND_COCLASS);
  EXPECT_TRUE(attributes->wTypeFlags & TYPEFLAG_FCANCREATE);
  info->ReleaseTypeAttr(attributes);
  EXPECT_TRUE(IsEqualGUID(ImplementedGuid(*info.Get()), IID_IKestruneScript));
}

}  // namespace
}  // namespace kestrune::test
