/*
 * Redraws one line on stderr by starting each time with a carriage return, and only when the whole
 * percentage has changed, so that frequent updates cost little. After Finish, updates draw
 * nothing.
 */
#include "tools/progress_bar.h"

#include <cstdio>
#include <string>

#include "tools/terminal.h"

namespace kestrune::cli {
namespace {

constexpr std::uint64_t kLargeInput = 16u << 20;
constexpr std::size_t kWidth = 40;
constexpr double kMiB = 1024.0 * 1024.0;

}  // namespace

ProgressBar::ProgressBar(std::uint64_t total) : m_total(total), m_shown(total >= kLargeInput && IsTerminal(stderr)) {}

ProgressBar::~ProgressBar() { Finish(); }

void ProgressBar::Finish() {
  // m_percent is -1 until the first drawing; a bar never drawn has no line to end.
  if (m_shown && m_percent >= 0) {
    std::fputc('\n', stderr);
    std::fflush(stderr);
  }
  m_shown = false;
}

void ProgressBar::Update(std::uint64_t done) {
  if (!m_shown) return;
  // A shown bar has a total of at least kLargeInput, so this never divides by zero.
  const int percent = static_cast<int>(done >= m_total ? 100 : done * 100 / m_total);
  if (percent == m_percent) return;
  m_percent = percent;
  const std::size_t filled = static_cast<std::size_t>(percent) * kWidth / 100;
  const std::string bar = std::string(filled, '#') + std::string(kWidth - filled, '-');
  std::fprintf(stderr, "\r[%s] %3d%%  %.1f / %.1f MiB", bar.c_str(), percent, static_cast<double>(done) / kMiB,
               static_cast<double>(m_total) / kMiB);
  std::fflush(stderr);
}

}  // namespace kestrune::cli
