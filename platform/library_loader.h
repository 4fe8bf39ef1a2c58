// Run-time loading of our companion libraries (the workbook library, the program installer)
// by the names the Windows build uses.
#pragma once

#include <string>

namespace rukht {

// A companion by its Windows name ("XlsCrt2.DLL"; libXlsCrt2.so on POSIX), looked for in the
// folder of the module that holds this code first (RukHTCom.dll, libRukHTCom.so), then by name
// on the platform's search path. Null when it cannot be loaded.
void *LoadRuntimeLibrary(const char *windowsName);
// A module of the library's own (the GTK dialogs, "libRukHTComGtk.so"): the file of that name in
// the folder of the library itself and nowhere else, so that no search path can put another
// file in its place. Null when it is not there or cannot be loaded.
void *LoadModuleBesideLibrary(const char *fileName);
void *FindEntryPoint(void *library, const char *name);
void FreeRuntimeLibrary(void *library);

// Tests: load `windowsName` (or a module's file name) from `path` instead; an empty path makes
// it unavailable; null removes the override.
void OverrideRuntimeLibrary(const char *windowsName, const char *path);

// What each platform's back end provides to LoadRuntimeLibrary: a library file by its path,
// and a companion library by its Windows name, found as the platform finds them.
void *OpenLibraryFile(const char *path);
void *OpenCompanionLibrary(const char *windowsName);
// The folder of the library's own file (the shared object or DLL that holds this code, the
// program itself when the code is linked into it), ending in its separator; empty when unknown.
std::string LibraryFolder();

}  // namespace rukht
