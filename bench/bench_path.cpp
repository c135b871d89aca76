#include "bench/bench_path.h"

#include <utility>

namespace kestrune::bench {
namespace {

std::vector<BenchPath>& Registered() {
  static std::vector<BenchPath> paths;
  return paths;
}

}  // namespace

bool AddPath(BenchPath path) {
  Registered().push_back(std::move(path));
  return true;
}

const std::vector<BenchPath>& Paths() { return Registered(); }

}  // namespace kestrune::bench
