// The module's entry point: no thread notifications are wanted. The module
// object is set up before and torn down after it by the runtime's static
// construction and destruction.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  return TRUE;
}
