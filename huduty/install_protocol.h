// The PC side of the install protocol: announce the program, send its data in acknowledged
// blocks, confirm the whole image, all while pumping the host's messages so that progress
// can be read and a suspend request can arrive.
#pragma once

#include <cstdint>

#include "huduty/hud_installer.h"
#include "huduty/install_line.h"
#include "huduty/intel_hex.h"

namespace hud {

enum InstallState : int32_t {
    kStateIdle = 0,
    kStateStarting = 1,
    kStateSending = 2,
    kStateEnding = 3,
    kStateDone = 4,
    kStateFailed = 5,
};

// The six values Hud_GetProcess hands out.
struct InstallProgress {
    int32_t state;
    int32_t blocksDone;
    int32_t blocksTotal;
    int32_t bytesDone;
    int32_t bytesTotal;
    int32_t percent;  // 0..100; 100 only once the terminal confirmed the whole image
};

struct InstallControl {
    uint32_t silenceMs;     // longest wait for the answer to one packet, over all sendings
    int32_t sendings;       // times one packet is offered (a NAK ends a sending early)
    uint8_t flags;          // passed on in the start packet
    HudPumpStep pump;       // host message pump, run at least every kPumpSliceMs; may be null
    volatile bool suspend;  // set by Hud_Suspend, usually from inside pump
};

constexpr uint32_t kPumpSliceMs = 20;

// Runs one install; returns a Hud_APInstall result (HUD_OK, HUD_SUSPENDED, HUD_TIMEOUT,
// HUD_REFUSED, HUD_NAK_LIMIT or HUD_LINE_FAILED).
int32_t RunInstall(const InstallLine &line, const HexImage &image, const char *terminalId, InstallControl *control,
                   InstallProgress *progress);

// Number of data packets the image is sent in.
int32_t CountBlocks(const HexImage &image);

}  // namespace hud
