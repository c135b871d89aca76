// The decoder's BSTR bytes copied into pages the kernel gives afresh each
// call, as it gives a new BSTR's: mapped, written once, unmapped. Linux
// only: the reference the cold decoder is held against.
#include <sys/mman.h>

#include <cstring>
#include <vector>

#include "bench/bench_path.h"
#include "bench/listing_case.h"

namespace kestrune::bench {
namespace {

class CopyToFreshPages final : public PathRun {
 public:
  explicit CopyToFreshPages(std::size_t files) : m_from(SysStringByteLen(Listing(files).decoded.Get()), 'x') {}
  bool Once() override {
    void* pages = mmap(nullptr, m_from.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return false;
    std::memcpy(pages, m_from.data(), m_from.size());
    KeepValue(pages);
    KeepMemory();
    return munmap(pages, m_from.size()) == 0;
  }
  double Bytes() const override { return static_cast<double>(m_from.size()); }

 private:
  std::vector<char> m_from;
};

[[maybe_unused]] const bool kPaths[] = {
    AddSizedPath<CopyToFreshPages>("CopyToFreshPages", kLargeFiles, true),
    AddSizedPath<CopyToFreshPages>("CopyToFreshPages", kHugeFiles, true),
};

}  // namespace
}  // namespace kestrune::bench
