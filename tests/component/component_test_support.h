// Helpers for the component's tests: GUID text, the built module loaded by
// path, and an outer unknown that counts what reaches it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/com_ptr.h"
#include "component_paths.h"
#include "kestrune.h"
#include "platform/com.h"
#include "platform/shared_library.h"

namespace kestrune::test {

// {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, upper case, as the registry shows it.
inline std::string GuidText(REFGUID guid) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2],
                guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  return text;
}

// The built module, loaded for the fixture's lifetime.
class LoadedModule : public testing::Test {
 protected:
  using GetClassObjectFunction = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
  using CanUnloadNowFunction = HRESULT(STDAPICALLTYPE*)();

  void SetUp() override {
    ASSERT_TRUE(m_library.Loaded()) << kModulePath;
    ASSERT_NE(getClassObject, nullptr);
    ASSERT_NE(canUnloadNow, nullptr);
  }

  ComPtr<IClassFactory> Factory() const {
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(getClassObject(CLSID_Kestrune, IID_IClassFactory, factory.OutVoid()), S_OK);
    return factory;
  }

  ComPtr<IKestrune> NewKestrune() const {
    ComPtr<IKestrune> kestrune;
    const ComPtr<IClassFactory> factory = Factory();
    if (factory) {
      EXPECT_EQ(factory->CreateInstance(nullptr, IID_IKestrune, kestrune.OutVoid()), S_OK);
    }
    return kestrune;
  }

 private:
  platform::SharedLibrary m_library{kModulePath};

 protected:
  const GetClassObjectFunction getClassObject = m_library.Symbol<GetClassObjectFunction>("DllGetClassObject");
  const CanUnloadNowFunction canUnloadNow = m_library.Symbol<CanUnloadNowFunction>("DllCanUnloadNow");
};

// An outer object for aggregation tests: counts its references and the
// QueryInterface calls that reach it, and answers only IUnknown.
class CountingOuterUnknown final : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    ++queries;
    *ppvObject = nullptr;
    if (!IsEqualGUID(riid, IID_IUnknown)) return E_NOINTERFACE;
    *ppvObject = this;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }

  ULONG references = 1;
  int queries = 0;
};

}  // namespace kestrune::test
