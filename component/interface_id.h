// Each interface the component's objects offer, tied to its identifier:
// interface lookup asks InterfaceId<Interface> and never takes an
// identifier on its own, so no entry can pair an interface with another's.
// The platform's interfaces are here; IKestrune's is in kestrune_interface.h.
#pragma once

#include "platform/com.h"

namespace kestrune {

// Left undefined: an interface without a specialisation does not compile.
template <class Interface>
struct InterfaceId;

template <>
struct InterfaceId<IUnknown> {
  static constexpr const IID& value = IID_IUnknown;
};

template <>
struct InterfaceId<IClassFactory> {
  static constexpr const IID& value = IID_IClassFactory;
};

}  // namespace kestrune
