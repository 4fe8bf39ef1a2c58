// The library-wide status block: latest message, result, counters, the running flag that a
// cancel request clears, and the progress callback; plus the paths computed at attach.
#pragma once

#include <atomic>
#include <cstdint>

#include "RukHTCom.h"

namespace rukht {

struct HTStatus {
    char message[1024];            // latest status message, code page 932
    int32_t result;                // current result code
    int32_t count;                 // records (program downloads: bytes) done
    int32_t total;                 // records (bytes) in all, -1 for none
    std::atomic<int32_t> running;  // 1 while an operation runs; cleared by a cancel request,
                                   // possibly from another thread
    ProgressCallback callback;     // installed progress callback or null
};

HTStatus &Status();

// Process attach: resets the status block and computes ModuleFolder and DefaultSettingsPath.
// Safe to call more than once.
void AttachProcess();

void ResetStatus();
void SetProgressCallback(ProgressCallback callback);

// Copies the text into `message`, calls the callback with the counters as they stand now,
// then pumps messages. Set result/count/total before posting when the callback is to see them.
void PostStatus(const char *text);

// Runs the installed message pump (the front end's event loop, if any) and the pump timers
// that are due; never waits.
void PumpMessages();

// Folder of the host executable, ending with the path separator; and that folder followed by "RukHTCom.RHS".
const char *ModuleFolder();
const char *DefaultSettingsPath();

}  // namespace rukht
