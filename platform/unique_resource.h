// One-line owners of resources that a C function frees: a unique_ptr whose
// deleter is that function, so that each holder is a single alias.
#pragma once

#include <memory>

namespace kestrune {

// Calls Free on what a unique_ptr lets go of (never null).
template <auto Free>
struct FreedBy {
  template <typename T>
  void operator()(T* resource) const noexcept {
    Free(resource);
  }
};

// Owns a T, or an array of them for T[], that Free releases:
// UniqueResource<BYTE[], CoTaskMemFree>.
template <typename T, auto Free>
using UniqueResource = std::unique_ptr<T, FreedBy<Free>>;

}  // namespace kestrune
