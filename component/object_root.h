// The reference count every object of the component starts from, counted
// with interlocked operations.
#pragma once

#include "platform/automation.h"
#include "platform/sync.h"

namespace kestrune {

// For objects that several threads share.
struct CComMultiThreadModel {
  using Counter = platform::AtomicCount;
};

template <class ThreadModelT>
class CComObjectRootEx {
 public:
  using ThreadModel = ThreadModelT;

 protected:
  CComObjectRootEx() = default;
  CComObjectRootEx(const CComObjectRootEx&) = delete;
  CComObjectRootEx& operator=(const CComObjectRootEx&) = delete;

  ULONG InternalAddRef() noexcept { return static_cast<ULONG>(m_dwRef.Increment()); }
  ULONG InternalRelease() noexcept { return static_cast<ULONG>(m_dwRef.Decrement()); }

 private:
  typename ThreadModel::Counter m_dwRef;
};

}  // namespace kestrune
