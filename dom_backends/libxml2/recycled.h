// A walk makes and drops one node handle per node. Classes that derive from
// Recycled<T> take their blocks from a short per-thread free list instead of
// the heap; the list gives its blocks back when the thread ends.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace kestrune::dom_backend {

template <typename T>
class Recycled {
 public:
  static void* operator new(std::size_t size) {
    if (size != sizeof(T) || t_head == nullptr) return ::operator new(size);
    Block* const block = t_head;
    t_head = block->next;
    --t_count;
    return block;
  }

  static void operator delete(void* memory, std::size_t size) noexcept {
    static_assert(sizeof(T) >= sizeof(Block));
    if (size != sizeof(T) || t_closed || t_count == kMaxKept) {
      ::operator delete(memory);
      return;
    }
    static_cast<void>(&t_janitor);  // makes sure the list is emptied when the thread ends
    t_head = new (memory) Block{t_head};
    ++t_count;
  }

 private:
  struct Block {
    Block* next;
  };
  struct Janitor {
    ~Janitor() {
      t_closed = true;
      while (t_head != nullptr) ::operator delete(std::exchange(t_head, t_head->next));
      t_count = 0;
    }
  };

  static constexpr std::size_t kMaxKept = 1024;
  // Plain values, so that they stay usable while other thread-local objects
  // are destroyed.
  static inline thread_local Block* t_head = nullptr;
  static inline thread_local std::size_t t_count = 0;
  static inline thread_local bool t_closed = false;
  static inline thread_local Janitor t_janitor;
};

}  // namespace kestrune::dom_backend
