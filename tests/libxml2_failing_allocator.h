// libxml2's allocator, made to fail one given allocation, for the tests of
// memory that runs out mid-parse.
#pragma once

#include <libxml/xmlmemory.h>

#include <cstdlib>
#include <cstring>

namespace kestrune::test {

// libxml2's allocator, made to fail one given allocation.
class FailingAllocator {
 public:
  FailingAllocator() { xmlMemGet(&m_free, &m_malloc, &m_realloc, &m_strdup); }
  ~FailingAllocator() { xmlMemSetup(m_free, m_malloc, m_realloc, m_strdup); }

  // Allocation number `failing` (counting from 0) fails.
  void Fail(long failing) {
    s_left = failing;
    s_failed = false;
    xmlMemSetup(std::free, &Malloc, &Realloc, &Strdup);
  }
  static bool Failed() { return s_failed; }

 private:
  static bool Take() {
    if (s_left-- != 0) return true;
    s_failed = true;
    return false;
  }
  static void* Malloc(std::size_t size) { return Take() ? std::malloc(size) : nullptr; }
  static void* Realloc(void* block, std::size_t size) { return Take() ? std::realloc(block, size) : nullptr; }
  static char* Strdup(const char* text) {
    if (!Take()) return nullptr;
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    return copy == nullptr ? nullptr : std::strcpy(copy, text);
  }

  static inline long s_left = 0;
  static inline bool s_failed = false;
  xmlFreeFunc m_free;
  xmlMallocFunc m_malloc;
  xmlReallocFunc m_realloc;
  xmlStrdupFunc m_strdup;
};

}  // namespace kestrune::test
