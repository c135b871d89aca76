#include "platform/apartment.h"

namespace kestrune::platform {

ComApartment::ComApartment(Kind) {}
ComApartment::~ComApartment() = default;

MultithreadedApartmentUse::MultithreadedApartmentUse() = default;
MultithreadedApartmentUse::~MultithreadedApartmentUse() = default;

}  // namespace kestrune::platform
