// The built module through its exports, as the platform's runtime uses it:
// unloading, the cached class factory, creation and the object's COM rules.
#include <atomic>
#include <thread>

#include "tests/component/component_test_support.h"

namespace kestrune::test {
namespace {

using ModuleLifetime = LoadedModule;

TEST_F(ModuleLifetime, CanUnloadRightAfterLoad) { EXPECT_EQ(canUnloadNow(), S_OK); }

TEST_F(ModuleLifetime, LiveInstanceHoldsTheModule) {
  ComPtr<IKestrune> kestrune = NewKestrune();
  ASSERT_TRUE(kestrune);
  EXPECT_EQ(canUnloadNow(), S_FALSE);
  kestrune.Reset();
  EXPECT_EQ(canUnloadNow(), S_OK);
}

TEST_F(ModuleLifetime, HeldFactoryHoldsTheModuleAndStaysCached) {
  ComPtr<IClassFactory> factory = Factory();
  ASSERT_TRUE(factory);
  EXPECT_EQ(canUnloadNow(), S_FALSE);
  IClassFactory* const first = factory.Get();
  factory.Reset();
  EXPECT_EQ(canUnloadNow(), S_OK);
  EXPECT_EQ(Factory().Get(), first);
}

TEST_F(ModuleLifetime, LockServerHoldsTheModuleUntilUndone) {
  ASSERT_EQ(Factory()->LockServer(1), S_OK);
  EXPECT_EQ(canUnloadNow(), S_FALSE);
  ASSERT_EQ(Factory()->LockServer(0), S_OK);
  EXPECT_EQ(canUnloadNow(), S_OK);
}

TEST_F(ModuleLifetime, FailedCreateInstanceGivesTheLockBack) {
  {
    const ComPtr<IClassFactory> factory = Factory();
    void* object = &object;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
  }
  EXPECT_EQ(canUnloadNow(), S_OK);
}

TEST_F(ModuleLifetime, TwoThreadsAskingAtOnceGetTheSameFactory) {
  std::atomic<bool> go{false};
  void* factories[2] = {nullptr, nullptr};
  auto ask = [&](void** out) {
    while (!go.load()) std::this_thread::yield();
    getClassObject(CLSID_Kestrune, IID_IClassFactory, out);
  };
  std::thread first(ask, &factories[0]);
  std::thread second(ask, &factories[1]);
  go = true;
  first.join();
  second.join();
  ASSERT_NE(factories[0], nullptr);
  EXPECT_EQ(factories[0], factories[1]);
  for (void* factory : factories) static_cast<IClassFactory*>(factory)->Release();
  EXPECT_EQ(canUnloadNow(), S_OK);
}

using ClassObject = LoadedModule;

TEST_F(ClassObject, OtherClassIsNotAvailable) {
  void* object = &object;
  EXPECT_EQ(getClassObject(IID_IKestrune, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
}

TEST_F(ClassObject, NullOutPointer) {
  EXPECT_EQ(getClassObject(CLSID_Kestrune, IID_IClassFactory, nullptr), E_POINTER);
}

TEST_F(ClassObject, FactoryAnswersIUnknownAndIClassFactoryOnly) {
  ComPtr<IUnknown> unknown;
  ASSERT_EQ(getClassObject(CLSID_Kestrune, IID_IUnknown, unknown.OutVoid()), S_OK);
  EXPECT_EQ(unknown.Get(), static_cast<IUnknown*>(Factory().Get()));
  void* object = &object;
  EXPECT_EQ(getClassObject(CLSID_Kestrune, IID_IKestrune, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
}

TEST_F(ClassObject, CreateInstanceWithNullOutPointer) {
  EXPECT_EQ(Factory()->CreateInstance(nullptr, IID_IKestrune, nullptr), E_POINTER);
}

TEST_F(ClassObject, OuterUnknownWithAnotherInterfaceIsRefused) {
  CountingOuterUnknown outer;
  for (const IID* iid : {&IID_IKestrune, &IID_IClassFactory}) {
    void* object = &object;
    EXPECT_EQ(Factory()->CreateInstance(&outer, *iid, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
  }
  EXPECT_EQ(outer.references, 1u);
  EXPECT_EQ(canUnloadNow(), S_OK);
}

using ComRules = LoadedModule;

TEST_F(ComRules, QueryInterfaceIsReflexiveSymmetricAndKeepsIdentity) {
  const ComPtr<IKestrune> kestrune = NewKestrune();
  ComPtr<IUnknown> unknown;
  ASSERT_EQ(kestrune->QueryInterface(IID_IUnknown, unknown.OutVoid()), S_OK);
  ComPtr<IKestrune> again;
  ASSERT_EQ(unknown->QueryInterface(IID_IKestrune, again.OutVoid()), S_OK);
  ComPtr<IUnknown> unknownAgain;
  ASSERT_EQ(again->QueryInterface(IID_IUnknown, unknownAgain.OutVoid()), S_OK);
  EXPECT_EQ(unknown.Get(), unknownAgain.Get());
  EXPECT_EQ(static_cast<IUnknown*>(kestrune.Get()), unknown.Get());
  EXPECT_EQ(again.Get(), kestrune.Get());
}

TEST_F(ComRules, OtherInterfaceGivesNoInterfaceAndNull) {
  const ComPtr<IKestrune> kestrune = NewKestrune();
  for (const IID* iid : {&IID_IClassFactory, &CLSID_Kestrune}) {
    void* object = &object;
    EXPECT_EQ(kestrune->QueryInterface(*iid, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
  }
}

TEST_F(ComRules, NullOutPointerGivesEPointer) {
  EXPECT_EQ(NewKestrune()->QueryInterface(IID_IKestrune, nullptr), E_POINTER);
}

TEST_F(ComRules, AddRefAndReleaseReturnTheNewCount) {
  const ComPtr<IKestrune> kestrune = NewKestrune();
  EXPECT_EQ(kestrune->AddRef(), 2u);
  EXPECT_EQ(kestrune->AddRef(), 3u);
  EXPECT_EQ(kestrune->Release(), 2u);
  EXPECT_EQ(kestrune->Release(), 1u);
}

TEST_F(ComRules, AggregatedInstanceKeepsItsOwnCountAndDelegatesThroughIKestrune) {
  CountingOuterUnknown outer;
  ComPtr<IUnknown> inner;
  ASSERT_EQ(Factory()->CreateInstance(&outer, IID_IUnknown, inner.OutVoid()), S_OK);
  EXPECT_EQ(outer.references, 1u);
  EXPECT_EQ(canUnloadNow(), S_FALSE);

  // The inner unknown answers IUnknown with itself and counts on its own.
  ComPtr<IUnknown> innerAgain;
  ASSERT_EQ(inner->QueryInterface(IID_IUnknown, innerAgain.OutVoid()), S_OK);
  EXPECT_EQ(innerAgain.Get(), inner.Get());
  EXPECT_EQ(inner->AddRef(), 3u);
  EXPECT_EQ(inner->Release(), 2u);
  innerAgain.Reset();
  EXPECT_EQ(outer.references, 1u);

  // IKestrune from the inner unknown counts on the outer object and sends
  // QueryInterface there.
  IKestrune* kestrune = nullptr;
  ASSERT_EQ(inner->QueryInterface(IID_IKestrune, reinterpret_cast<void**>(&kestrune)), S_OK);
  EXPECT_EQ(outer.references, 2u);
  EXPECT_EQ(kestrune->AddRef(), 3u);
  EXPECT_EQ(kestrune->Release(), 2u);
  ComPtr<IUnknown> identity;
  EXPECT_EQ(kestrune->QueryInterface(IID_IUnknown, identity.OutVoid()), S_OK);
  EXPECT_EQ(identity.Get(), &outer);
  EXPECT_EQ(outer.queries, 1);
  identity.Reset();
  EXPECT_EQ(kestrune->SetVersion(1), S_OK);
  kestrune->Release();
  EXPECT_EQ(outer.references, 1u);

  inner.Reset();
  EXPECT_EQ(canUnloadNow(), S_OK);
}

}  // namespace
}  // namespace kestrune::test
