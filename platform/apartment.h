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

// Keeps the process's multithreaded apartment alive while it lives, so that
// threads that never entered COM create and call objects in it (as members
// of that apartment). Nothing to do where there is no COM runtime.
class MultithreadedApartmentUse {
 public:
  MultithreadedApartmentUse();
  ~MultithreadedApartmentUse();
  MultithreadedApartmentUse(const MultithreadedApartmentUse&) = delete;
  MultithreadedApartmentUse& operator=(const MultithreadedApartmentUse&) = delete;

 private:
  [[maybe_unused]] void* m_cookie = nullptr;
};

}  // namespace kestrune::platform
