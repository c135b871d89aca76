// Keeps a Wine prefix's server and services running while the tests run, so
// that they never inherit a test's output pipes. Stopped by `wineserver -k`.
#include <windows.h>
#include <objbase.h>

int main() {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  Sleep(INFINITE);
  return 0;
}
