// Ctrl-C and termination requests (SIGINT, SIGTERM; the console's Ctrl-C
// and close events on Windows) while a command writes files it must not
// leave behind.
#pragma once

namespace kestrune::cli {

// From now on an interruption runs cleanup, then ends the process as it
// would have ended it; null: no cleanup of the command's. cleanup must be
// safe in a signal handler. An interruption that the process was started
// to ignore stays ignored.
void OnInterruption(void (*cleanup)());

// While it lives, an interruption also removes path (the temporary file of
// an output not yet in its target's place), before the command's cleanup;
// path must stay as it is meanwhile. At most kRemovalSlots live at once;
// more are not removed.
class RemovalOnInterruption {
 public:
  static constexpr int kRemovalSlots = 8;

  explicit RemovalOnInterruption(const char* path) noexcept;
  ~RemovalOnInterruption();
  RemovalOnInterruption(const RemovalOnInterruption&) = delete;
  RemovalOnInterruption& operator=(const RemovalOnInterruption&) = delete;

 private:
  int m_slot = -1;
};

// Holds interruptions off while it lives: one that comes meanwhile is
// handled when it ends. Not nested.
class InterruptionHoldOff {
 public:
  InterruptionHoldOff();
  ~InterruptionHoldOff();
  InterruptionHoldOff(const InterruptionHoldOff&) = delete;
  InterruptionHoldOff& operator=(const InterruptionHoldOff&) = delete;
};

}  // namespace kestrune::cli
