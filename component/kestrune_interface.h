// IKestrune, the interface clients call, with its identifier.
#pragma once

#include "component/interface_id.h"
#include "kestrune.h"

namespace kestrune {

template <>
struct InterfaceId<IKestrune> {
  static constexpr const IID& value = IID_IKestrune;
};

}  // namespace kestrune
