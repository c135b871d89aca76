#include "tools/interruption.h"

#include <atomic>

#include "tools/file_system.h"
#include "tools/interruption_handler.h"

namespace kestrune::cli {
namespace {

// The handler reads these while the main thread may be stopped anywhere:
// a slot holds a path only while its owner keeps it whole. On Windows the
// handler's thread also waits out held-off changes.
std::atomic<const char*> g_removals[RemovalOnInterruption::kRemovalSlots];
std::atomic<void (*)()> g_command{nullptr};
int g_removalsLive = 0;  // changed by the main thread only

void CleanUp() {
  for (std::atomic<const char*>& slot : g_removals) {
    if (const char* const path = slot.load()) RemoveFileNow(path);
  }
  if (void (*const command)() = g_command.load()) command();
}

void UpdateHandler() { HandleInterruptions(g_command.load() != nullptr || g_removalsLive > 0 ? CleanUp : nullptr); }

}  // namespace

void OnInterruption(void (*cleanup)()) {
  g_command = cleanup;
  UpdateHandler();
}

RemovalOnInterruption::RemovalOnInterruption(const char* path) noexcept {
  ++g_removalsLive;
  UpdateHandler();
  const InterruptionHoldOff holdOff;
  for (int slot = 0; slot < kRemovalSlots && m_slot < 0; ++slot) {
    const char* empty = nullptr;
    if (g_removals[slot].compare_exchange_strong(empty, path)) m_slot = slot;
  }
}

RemovalOnInterruption::~RemovalOnInterruption() {
  {
    const InterruptionHoldOff holdOff;
    if (m_slot >= 0) g_removals[m_slot] = nullptr;
  }
  --g_removalsLive;
  UpdateHandler();
}

}  // namespace kestrune::cli
