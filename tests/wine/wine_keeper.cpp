// Keeps a Wine prefix's server and services running while the tests run, so
// that they never inherit a test's output pipes. Before it reports ready (by
// creating the file named by its argument) it makes and loads one MSXML
// document, so that the first tests do not all start COM and msxml3 cold at
// once in a new prefix. Stopped by `wineserver -k`.
#include <windows.h>
#include <msxml2.h>
#include <objbase.h>

namespace {

const CLSID kDomDocument30 = {0xf5078f32, 0xc551, 0x11d3, {0x89, 0xb9, 0x00, 0x00, 0xf8, 0x1f, 0xe2, 0x21}};

void WarmUp() {
  IXMLDOMDocument* document = nullptr;
  if (FAILED(CoCreateInstance(kDomDocument30, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                              reinterpret_cast<void**>(&document))) ||
      document == nullptr) {
    return;
  }
  BSTR text = SysAllocString(L"<a/>");
  VARIANT_BOOL loaded = VARIANT_FALSE;
  if (text != nullptr) document->loadXML(text, &loaded);
  SysFreeString(text);
  document->Release();
}

}  // namespace

int main(int argc, char** argv) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  WarmUp();
  if (argc > 1) {
    const HANDLE ready = CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
  }
  Sleep(INFINITE);
  return 0;
}
