/*
 * Under Wine, one process-wide lock is taken when a turn is constructed and released when it is
 * destroyed; elsewhere a turn does nothing.
 */
#include "dom_backends/msxml/msxml_load_turn.h"

#include <windows.h>

namespace kestrune::dom_backend {
namespace {

SRWLOCK g_loadLock = SRWLOCK_INIT;

bool DetectWine() noexcept {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

bool RunsOnWine() noexcept {
  static const bool onWine = DetectWine();
  return onWine;
}

MsxmlLoadTurn::MsxmlLoadTurn() noexcept : m_held(RunsOnWine()) {
  // An SRW lock is not recursive, so a turn nested on the same thread would deadlock.
  if (m_held) AcquireSRWLockExclusive(&g_loadLock);
}

MsxmlLoadTurn::~MsxmlLoadTurn() {
  if (m_held) ReleaseSRWLockExclusive(&g_loadLock);
}

}  // namespace kestrune::dom_backend
