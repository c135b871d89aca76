#include "component/script/array_object.h"

namespace kestrune {

bool ArrayObjectBytes(const VARIANT& /*value*/, std::string_view /*name*/, ByteString& /*bytes*/) { return false; }

}  // namespace kestrune
