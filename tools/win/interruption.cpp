#include "tools/interruption.h"
#include "tools/interruption_handler.h"

#include <windows.h>

#include <mutex>

namespace kestrune::cli {
namespace {

// The console runs its handler in a thread of its own: the lock keeps it
// out of held-off work.
std::mutex g_lock;
void (*g_cleanup)() = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD) {
  g_lock.lock();
  if (g_cleanup != nullptr) g_cleanup();
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

void HandleInterruptions(void (*cleanup)()) {
  const std::lock_guard<std::mutex> lock(g_lock);
  if (cleanup != nullptr && g_cleanup == nullptr) SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  if (cleanup == nullptr && g_cleanup != nullptr) SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  g_cleanup = cleanup;
}

InterruptionHoldOff::InterruptionHoldOff() { g_lock.lock(); }

InterruptionHoldOff::~InterruptionHoldOff() { g_lock.unlock(); }

}  // namespace kestrune::cli
