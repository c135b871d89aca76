// A progress bar on stderr for long runs.
#pragma once

#include <cstdint>

namespace kestrune::cli {

class ProgressBar {
 public:
  // Shown only when stderr is a terminal and total is large.
  explicit ProgressBar(std::uint64_t total);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void Update(std::uint64_t done);
  // Ends the bar's line, so that what follows starts a line of its own.
  void Finish();

 private:
  std::uint64_t m_total;
  bool m_shown;
  int m_percent = -1;
};

}  // namespace kestrune::cli
