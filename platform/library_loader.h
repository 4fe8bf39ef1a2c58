// Run-time loading of our companion libraries (the workbook library, the program installer)
// by the names the Windows build uses.
#pragma once

namespace rukht {

// "XlsCrt2.DLL" is looked for as libXlsCrt2.so in the folder of the module that holds this
// code first, then on the platform's search path. Null when it cannot be loaded.
void *LoadRuntimeLibrary(const char *windowsName);
void *FindEntryPoint(void *library, const char *name);
void FreeRuntimeLibrary(void *library);

// Tests: load `windowsName` from `path` instead; an empty path makes it unavailable; null
// removes the override.
void OverrideRuntimeLibrary(const char *windowsName, const char *path);

// What each platform's back end provides to LoadRuntimeLibrary: a library file by its path,
// and a companion library by its Windows name, found as the platform finds them.
void *OpenLibraryFile(const char *path);
void *OpenCompanionLibrary(const char *windowsName);

}  // namespace rukht
