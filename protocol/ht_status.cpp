// The status block, its exported readers, and the work done when the library is attached.
#include "protocol/ht_status.h"

#include <cstring>

#include "platform/files.h"
#include "platform/library_attach.h"
#include "platform/message_pump.h"
#include "platform/path_rules.h"
#include "platform/text_encoding.h"

namespace rukht {
namespace {

// Constant-initialised to the idle state, so that a program linking the core statically sees
// the same block as a host that loaded the library (whose attach resets it again).
HTStatus g_status{{0}, 0, 0, -1, {0}, nullptr};
char g_moduleFolder[260];
char g_defaultSettingsPath[260];
bool g_pathsComputed = false;

void ComputeModuleFolder() {
    g_pathsComputed = true;
    char exe[260];
    g_moduleFolder[0] = '\0';
    if (ExecutablePath(exe, sizeof exe)) {
        // The last separator is found character by character: a double-byte character of the
        // folder's name may end in the separator's byte.
        const char *separator = FindLastCp932Character(exe, std::strlen(exe), PathSeparatorText());
        if (separator) {
            const size_t folderLength = static_cast<size_t>(separator - exe) + 1;
            std::memcpy(g_moduleFolder, exe, folderLength);
            g_moduleFolder[folderLength] = '\0';
        }
    }
    if (g_moduleFolder[0] == '\0') {
        g_moduleFolder[0] = '.';
        g_moduleFolder[1] = PathSeparator();
        g_moduleFolder[2] = '\0';
    }
    static const char kSettingsName[] = "RukHTCom.RHS";
    size_t folderLength = std::strlen(g_moduleFolder);
    if (folderLength + sizeof kSettingsName <= sizeof g_defaultSettingsPath) {
        std::memcpy(g_defaultSettingsPath, g_moduleFolder, folderLength);
        std::memcpy(g_defaultSettingsPath + folderLength, kSettingsName, sizeof kSettingsName);
    } else {
        g_defaultSettingsPath[0] = '\0';
    }
}

}  // namespace

HTStatus &Status() { return g_status; }

void AttachProcess() {
    ResetStatus();
    ComputeModuleFolder();
}

void AttachLibrary() { AttachProcess(); }

void ResetStatus() {
    g_status.message[0] = '\0';
    g_status.result = 0;
    g_status.count = 0;
    g_status.total = -1;
    g_status.running.store(0);
    g_status.callback = nullptr;
}

void SetProgressCallback(ProgressCallback callback) { g_status.callback = callback; }

void PostStatus(const char *text) {
    size_t n = text ? std::strlen(text) : 0;
    if (n >= sizeof g_status.message) n = sizeof g_status.message - 1;
    std::memmove(g_status.message, text ? text : "", n);  // the text may be the block's own
    g_status.message[n] = '\0';
    if (g_status.callback) g_status.callback(g_status.message, g_status.result, g_status.count, g_status.total);
    PumpMessages();
}

void PumpMessages() { RunMessagePump(); }

// A program that links the core statically has no attach; it gets the paths on first use
// without a reset of the status block, which may already be in use.
const char *ModuleFolder() {
    if (!g_pathsComputed) ComputeModuleFolder();
    return g_moduleFolder;
}

const char *DefaultSettingsPath() {
    if (!g_pathsComputed) ComputeModuleFolder();
    return g_defaultSettingsPath;
}

}  // namespace rukht

using rukht::Status;

extern "C" {

RUKHT_API int32_t RUKHT_CALL RukHTStatusGet(char *message, int32_t *result, int32_t *count, int32_t *total) {
    const rukht::HTStatus &status = Status();
    if (message) {
        // Bounded: a host may read from another thread while a post rewrites the text.
        const size_t limit = sizeof status.message - 1;
        const void *end = std::memchr(status.message, '\0', limit);
        size_t n = end ? static_cast<size_t>(static_cast<const char *>(end) - status.message) : limit;
        std::memcpy(message, status.message, n);
        message[n] = '\0';
    }
    if (result) *result = status.result;
    if (count) *count = status.count;
    if (total) *total = status.total;
    return status.running.load();
}

RUKHT_API void RUKHT_CALL RukHTCancelCom(void) { Status().running.store(0); }

RUKHT_API void RUKHT_CALL RukHTSetProgressCallback(ProgressCallback callback) { rukht::SetProgressCallback(callback); }

}  // extern "C"
