// The class factory in process: a creator that throws gives an HRESULT and
// no object, and the module is left unlocked.
#include <gtest/gtest.h>

#include <new>

#include "component/class_factory.h"
#include "component/module.h"
#include "platform/com_ptr.h"
#include "platform/errors.h"

namespace kestrune::test {
namespace {

HRESULT STDMETHODCALLTYPE ThrowingCreator(IUnknown*, REFIID, void**) { throw std::bad_alloc(); }

TEST(ClassFactory, ThrowingCreatorGivesCaughtExceptionAndNoObject) {
  ComPtr<IUnknown> cached(NewCachedClassFactory(&ThrowingCreator));
  ASSERT_TRUE(cached);
  {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(cached->QueryInterface(IID_IClassFactory, factory.OutVoid()), S_OK);
    void* object = &object;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, &object), E_CAUGHT_EXCEPTION);
    EXPECT_EQ(object, nullptr);
  }
  EXPECT_EQ(Module().CanUnloadNow(), S_OK);
}

}  // namespace
}  // namespace kestrune::test
