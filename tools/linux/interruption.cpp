#include "tools/interruption.h"
#include "tools/interruption_handler.h"

#include <signal.h>

namespace kestrune::cli {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

void (*volatile g_cleanup)() = nullptr;
sigset_t g_heldMask;

sigset_t InterruptionSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kSignals) sigaddset(&set, signal);
  return set;
}

// The signal stays blocked here, so the one raised again ends the process
// as soon as the handler returns.
void OnSignal(int signal) {
  if (void (*const cleanup)() = g_cleanup) cleanup();
  struct sigaction usual {};
  usual.sa_handler = SIG_DFL;
  sigaction(signal, &usual, nullptr);
  raise(signal);
}

}  // namespace

void HandleInterruptions(void (*cleanup)()) {
  g_cleanup = cleanup;
  for (const int signal : kSignals) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction wanted {};
    wanted.sa_handler = cleanup == nullptr ? SIG_DFL : OnSignal;
    wanted.sa_mask = InterruptionSignals();
    sigaction(signal, &wanted, nullptr);
  }
}

InterruptionHoldOff::InterruptionHoldOff() {
  const sigset_t set = InterruptionSignals();
  sigprocmask(SIG_BLOCK, &set, &g_heldMask);
}

InterruptionHoldOff::~InterruptionHoldOff() { sigprocmask(SIG_SETMASK, &g_heldMask, nullptr); }

}  // namespace kestrune::cli
