// The COM apartment of the calling thread, for as long as the object lives.
// Nothing to do where there is no COM runtime.
#pragma once

namespace kestrune::platform {

class ComApartment {
 public:
  enum class Kind { SingleThreaded, MultiThreaded };
  explicit ComApartment(Kind kind = Kind::SingleThreaded);
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  [[maybe_unused]] bool m_initialized = false;
};

}  // namespace kestrune::platform
