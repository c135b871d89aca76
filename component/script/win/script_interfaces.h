// The script class's interfaces and the platform's that its objects offer,
// tied to their identifiers for interface lookup.
#pragma once

#include <oaidl.h>

#include "component/interface_id.h"
#include "kestrune.h"

namespace kestrune {

#define KESTRUNE_INTERFACE_ID(Interface)                 \
  template <>                                            \
  struct InterfaceId<Interface> {                        \
    static constexpr const IID& value = IID_##Interface; \
  }

KESTRUNE_INTERFACE_ID(IDispatch);
KESTRUNE_INTERFACE_ID(ISupportErrorInfo);
KESTRUNE_INTERFACE_ID(IEnumVARIANT);
KESTRUNE_INTERFACE_ID(IKestruneScript);
KESTRUNE_INTERFACE_ID(IKestruneStatus);
KESTRUNE_INTERFACE_ID(IKestrunePackages);
KESTRUNE_INTERFACE_ID(IKestruneSupplyStep);

#undef KESTRUNE_INTERFACE_ID

}  // namespace kestrune
