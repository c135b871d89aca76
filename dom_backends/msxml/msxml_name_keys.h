// Element names kept once each for the life of the process, so that a walk
// can tell names apart by a pointer, as the libxml2 backend's parser-held
// names allow. The table only grows, within bounds: past them a name gets
// no key.
#pragma once

#include "platform/ole_string.h"

namespace kestrune::dom_backend {

// A key that only names of exactly these characters ever get; null when the
// name is too long or the table is full.
const void* NameKeyOf(OleStringView name) noexcept;

}  // namespace kestrune::dom_backend
