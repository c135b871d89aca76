#include "dom_backends/msxml/msxml_name_keys.h"

#include <windows.h>

#include <deque>
#include <new>
#include <unordered_set>

namespace kestrune::dom_backend {
namespace {

// The dialect has a few dozen names; a text of many more gets keys for its
// first ones only.
constexpr std::size_t kMaxNames = 1024;
constexpr std::size_t kMaxNameLength = 64;

class SharedHold {
 public:
  explicit SharedHold(SRWLOCK& lock) noexcept : m_lock(lock) { AcquireSRWLockShared(&m_lock); }
  ~SharedHold() { ReleaseSRWLockShared(&m_lock); }
  SharedHold(const SharedHold&) = delete;
  SharedHold& operator=(const SharedHold&) = delete;

 private:
  SRWLOCK& m_lock;
};

class ExclusiveHold {
 public:
  explicit ExclusiveHold(SRWLOCK& lock) noexcept : m_lock(lock) { AcquireSRWLockExclusive(&m_lock); }
  ~ExclusiveHold() { ReleaseSRWLockExclusive(&m_lock); }
  ExclusiveHold(const ExclusiveHold&) = delete;
  ExclusiveHold& operator=(const ExclusiveHold&) = delete;

 private:
  SRWLOCK& m_lock;
};

struct NameTable {
  SRWLOCK lock = SRWLOCK_INIT;
  std::deque<OleString> names;  // a deque keeps each name where it is
  std::unordered_set<OleStringView> index;  // views of names

  // The key of a name in the table: where its characters are kept.
  const void* Find(OleStringView name) const {
    const auto found = index.find(name);
    return found == index.end() ? nullptr : found->data();
  }
};

NameTable& Table() {
  static NameTable table;
  return table;
}

}  // namespace

const void* NameKeyOf(OleStringView name) noexcept {
  if (name.size() > kMaxNameLength) return nullptr;
  NameTable& table = Table();
  try {
    {
      const SharedHold hold(table.lock);
      if (const void* key = table.Find(name)) return key;
    }
    const ExclusiveHold hold(table.lock);
    if (const void* key = table.Find(name)) return key;
    if (table.names.size() >= kMaxNames) return nullptr;
    const OleString& kept = table.names.emplace_back(name);
    try {
      table.index.insert(kept);
    } catch (...) {
      table.names.pop_back();
      throw;
    }
    return kept.data();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace kestrune::dom_backend
