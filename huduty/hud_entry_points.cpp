// The entry points of the installer library: a few install sessions (one per open line), each
// named to the caller by a small nonzero context value, since the context is 32 bits wide.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "huduty/hud_installer.h"
#include "huduty/install_line.h"
#include "huduty/install_protocol.h"
#include "huduty/intel_hex.h"
#include "platform/files.h"
#include "platform/path_rules.h"

namespace {

using namespace hud;

// Contexts handed to callers run from 1 to this number, so context 1 names g_sessions[0] and 0 can
// never name a session.
constexpr int kMaxSessions = 4;
constexpr int kPorts = 8;
constexpr int64_t kMaxHexFileBytes = 64 * 1024 * 1024;

// The line is usable only while open is set. While installing is set, RunInstall holds references
// to line, control and progress, so the slot must not be reset or reused.
struct Session {
    bool open;
    bool installing;
    InstallLine line;
    InstallControl control;
    InstallProgress progress;
};

Session g_sessions[kMaxSessions];
std::string g_devices[kPorts];
// One pump shared by all sessions. Hud_APInstall copies it at its start, so a change made during
// an install takes effect with the next one.
HudPumpStep g_pump = nullptr;

// Null for a context outside 1..kMaxSessions as well as for a slot that is not open, so callers
// need a single check.
Session *FindSession(int32_t context) {
    if (context < 1 || context > kMaxSessions) return nullptr;
    Session *session = &g_sessions[context - 1];
    return session->open ? session : nullptr;
}

// Expects a port already checked to be 1..kPorts, because it indexes the table without looking. A
// device set by Hud_SetPortDevice wins over the platform's default name.
std::string DevicePath(int32_t port) {
    if (!g_devices[port - 1].empty()) return g_devices[port - 1];
    char device[64];
    rukht::DefaultPortDevice(port, device, sizeof device);
    return device;
}

// The whole file, or an installer result.
int32_t ReadProgramFile(const char *path, int32_t size, std::vector<char> *text) {
    int64_t actual = rukht::FileSize(path);
    if (actual < 0 || rukht::QueryPath(path) != rukht::PathKind::File) return HUD_FILE_OPEN;
    // The caller's size must match exactly, and the cap is tested before the buffer is sized from
    // it.
    if (actual != size || actual > kMaxHexFileBytes) return HUD_FILE_SIZE;
    FILE *file = rukht::OpenFile(path, "rb");
    if (file == nullptr) return HUD_FILE_OPEN;
    text->resize(static_cast<size_t>(actual));
    size_t got = actual > 0 ? std::fread(text->data(), 1, text->size(), file) : 0;
    std::fclose(file);
    // A short read counts as a failure to read the file, so a partial text never reaches the
    // parser.
    return got == text->size() ? HUD_OK : HUD_FILE_OPEN;
}

}  // namespace

extern "C" {

// Takes the first free slot. Only entries 0, 5 and 6 of openRecord are read: baud rate, silence
// limit and sendings, where zero or less for the last two selects 3000 ms and 3.
HUD_EXPORT int32_t HUD_CALL Hud_ComOpen(int32_t *context, int32_t port, int32_t /*reserved*/,
                                        const int32_t *openRecord) {
    if (context == nullptr) return HUD_BAD_CONTEXT;
    *context = 0;
    if (port < 1 || port > kPorts || openRecord == nullptr) return HUD_BAD_CONTEXT;
    for (int i = 0; i < kMaxSessions; ++i) {
        Session &session = g_sessions[i];
        if (session.open) continue;
        session = Session{};
        if (!OpenSerialInstallLine(DevicePath(port).c_str(), openRecord[0], &session.line)) return HUD_LINE_FAILED;
        session.control.silenceMs = openRecord[5] > 0 ? static_cast<uint32_t>(openRecord[5]) : 3000;
        session.control.sendings = openRecord[6] > 0 ? openRecord[6] : 3;
        // Set only after the line has opened, so a failed open leaves the slot free and the
        // caller's context at 0.
        session.open = true;
        *context = i + 1;
        return HUD_OK;
    }
    return HUD_BUSY;
}

// Runs the whole install inside this call. The other entry points can be reached meanwhile from
// the message pump, which is how progress is read and a suspend arrives.
HUD_EXPORT int32_t HUD_CALL Hud_APInstall(int32_t context, const char *terminalId, const char *path, int32_t size,
                                          int32_t flags, int32_t /*reserved*/) {
    Session *session = FindSession(context);
    if (session == nullptr || terminalId == nullptr || path == nullptr) return HUD_BAD_CONTEXT;
    if (session->installing) return HUD_BUSY;
    session->progress = InstallProgress{};

    std::vector<char> text;
    int32_t result = ReadProgramFile(path, size, &text);
    HexImage image;
    if (result == HUD_OK) {
        HexParseResult parsed = ParseIntelHex(text.data(), text.size(), &image);
        // A well-formed file that holds no data bytes is refused too, before anything is sent to
        // the terminal.
        if (parsed.error != HexError::None || image.dataBytes == 0) result = HUD_BAD_HEX;
    }
    if (result != HUD_OK) {
        session->progress.state = kStateFailed;
        return result;
    }

    session->installing = true;
    session->control.flags = static_cast<uint8_t>(flags);
    session->control.pump = g_pump;
    // Clears a request left from an earlier install; a Hud_Suspend made before this point has no
    // effect on the new one.
    session->control.suspend = false;
    result = RunInstall(session->line, image, terminalId, &session->control, &session->progress);
    session->installing = false;
    return result;
}

HUD_EXPORT int32_t HUD_CALL Hud_GetProcess(int32_t context, int32_t *progress) {
    Session *session = FindSession(context);
    if (session == nullptr || progress == nullptr) return HUD_BAD_CONTEXT;
    const InstallProgress &p = session->progress;
    int32_t values[6] = {p.state, p.blocksDone, p.blocksTotal, p.bytesDone, p.bytesTotal, p.percent};
    std::memcpy(progress, values, sizeof values);
    return HUD_OK;
}

// Only sets the flag and returns at once; the running install notices it after its next pump step.
HUD_EXPORT int32_t HUD_CALL Hud_Suspend(int32_t context) {
    Session *session = FindSession(context);
    if (session == nullptr) return HUD_BAD_CONTEXT;
    session->control.suspend = true;
    return HUD_OK;
}

HUD_EXPORT int32_t HUD_CALL Hud_ComClose(int32_t context) {
    Session *session = FindSession(context);
    // Refused during an install, since a close from inside the pump would take the line away from
    // the running exchange.
    if (session == nullptr || session->installing) return HUD_BAD_CONTEXT;
    CloseSerialInstallLine(&session->line);
    *session = Session{};
    return HUD_OK;
}

HUD_EXPORT int32_t HUD_CALL Hud_SetPortDevice(int32_t port, const char *path) {
    if (port < 1 || port > kPorts) return HUD_BAD_CONTEXT;
    // Read only when a line is opened, so a session already open keeps its device.
    g_devices[port - 1] = path ? path : "";
    return HUD_OK;
}

HUD_EXPORT int32_t HUD_CALL Hud_SetMessagePump(HudPumpStep step) {
    g_pump = step;
    return HUD_OK;
}

}  // extern "C"
