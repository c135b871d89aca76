// Interface lookup behind QueryInterface: a class lists the interfaces it
// offers, each answering its InterfaceId; the first one also answers IUnknown
// and so gives the identity.
#pragma once

#include <tuple>

#include "component/interface_id.h"
#include "platform/com.h"

namespace kestrune {

template <class Interface>
struct InterfaceEntry {
  template <class Object>
  static IUnknown* Match(Object* object, REFIID iid) noexcept {
    return IsEqualGUID(iid, InterfaceId<Interface>::value) ? static_cast<Interface*>(object) : nullptr;
  }
  template <class Object>
  static IUnknown* Identity(Object* object) noexcept {
    return static_cast<Interface*>(object);
  }
};

template <class... Entries>
struct InterfaceMap {
  static_assert(sizeof...(Entries) > 0, "an object offers at least one interface");
  using First = std::tuple_element_t<0, std::tuple<Entries...>>;

  // The interface of object that iid names, or null; the count is not changed.
  template <class Object>
  static IUnknown* Find(Object* object, REFIID iid) noexcept {
    if (IsEqualGUID(iid, InterfaceId<IUnknown>::value)) return First::Identity(object);
    IUnknown* found = nullptr;
    (void)(... || ((found = Entries::Match(object, iid)) != nullptr));
    return found;
  }
};

// QueryInterface over Object::Interfaces: E_POINTER for a null out-pointer,
// E_NOINTERFACE with a null pointer for an interface not listed.
template <class Object>
HRESULT QueryListedInterface(Object* object, REFIID iid, void** ppv) noexcept {
  if (ppv == nullptr) return E_POINTER;
  IUnknown* found = Object::Interfaces::Find(object, iid);
  *ppv = found;
  if (found == nullptr) return E_NOINTERFACE;
  found->AddRef();
  return S_OK;
}

}  // namespace kestrune
