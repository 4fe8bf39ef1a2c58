// The load hook on Windows: the DLL's entry point at process attach. Detaching does nothing.
#if defined(_WIN32)
#include <windows.h>

#include "platform/library_attach.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) rukht::AttachLibrary();
    return TRUE;
}
#endif
