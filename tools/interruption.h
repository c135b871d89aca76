// Ctrl-C and termination requests (SIGINT, SIGTERM; the console's Ctrl-C
// and close events on Windows) while a command writes files it must not
// leave behind.
#pragma once

namespace kestrune::cli {

// From now on an interruption runs cleanup, then ends the process as it
// would have ended it; null restores the usual ending. cleanup must be safe
// in a signal handler. An interruption that the process was started to
// ignore stays ignored.
void OnInterruption(void (*cleanup)());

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
