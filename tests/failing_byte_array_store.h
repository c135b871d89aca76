// Makes the request builders' byte-array store fail, for as long as the scope lasts.
#pragma once

#include "packages/package_steps.h"

namespace kestrune::test {

class FailingByteArrayStore {
 public:
  // The first `succeeding` stores work; every later one fails with E_FAIL.
  explicit FailingByteArrayStore(int succeeding) {
    Remaining() = succeeding;
    m_previous = packages::ReplaceByteArrayStore(&Store);
  }
  ~FailingByteArrayStore() { packages::ReplaceByteArrayStore(m_previous); }
  FailingByteArrayStore(const FailingByteArrayStore&) = delete;
  FailingByteArrayStore& operator=(const FailingByteArrayStore&) = delete;

 private:
  static int& Remaining() {
    static int remaining = 0;
    return remaining;
  }
  static HRESULT Store(const BYTE* bytes, std::int32_t count, VARIANT* out) {
    if (Remaining() == 0) return E_FAIL;
    --Remaining();
    return BytesToVariant(bytes, count, out);
  }

  packages::ByteArrayStore m_previous;
};

}  // namespace kestrune::test
