// Program download through the installer library (RAV1000, VAZ2600 .HEX files): the download
// and its pieces that tests reach directly.
#pragma once

#include <cstdint>

#include "RukHTCom.h"

namespace rukht {

// The download behind RukHTDownloadProgHex.
int32_t DownloadProgHex(const char *htName, const char *folder, const char *fileName, const ComSet *comSet);

// What a job's check makes sure of before the line: the installer library is there (else
// HTE_FAIL, the download's message), and the program file (a resolved path) exists (else
// HTE_FILE; the installer would report it only as a failed install, once the line is open).
// 0 when both hold; `message` 256 bytes.
int32_t CheckHexProgram(const char *path, char *message);

// Loads "HUDUTY.dll" and finds its five entry points; false (and nothing loaded) when the
// library or one of them is missing.
bool LoadInstaller();
void UnloadInstaller();

// The 500 ms pump timer's procedure while an install runs: progress, or a suspend request
// once a cancel cleared `running`. Outside Hud_APInstall it does nothing.
void InstallProgressTick(void *unused);

}  // namespace rukht
