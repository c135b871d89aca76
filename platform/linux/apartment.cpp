#include "platform/apartment.h"

namespace kestrune::platform {

ComApartment::ComApartment(Kind) {}
ComApartment::~ComApartment() = default;

}  // namespace kestrune::platform
