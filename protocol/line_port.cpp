// Opening and closing the line: the communication settings mapped onto a serial port, and the
// checksum type chosen for the frames of that line.
#include <cstdio>

#include "RukHTCom.h"
#include "protocol/frame.h"
#include "protocol/ht_status.h"
#include "protocol/line_protocol.h"

namespace rukht {

int16_t PortNumberFor(int32_t portChoice) {
    for (int16_t number = 1; number <= 8; ++number)
        if (portChoice == (1 << (number - 1))) return number;
    return 1;
}

int32_t BaudRateFor(int32_t baudChoice) { return baudChoice == 2 ? 38400 : 115200; }

namespace {

// comset.mode 2 is the RE-705 adapter, which is mode 1 of RukOpenCom.
int16_t OpenModeFor(int32_t modeChoice) { return modeChoice == 2 ? 1 : 0; }

}  // namespace

}  // namespace rukht

using namespace rukht;

extern "C" {

RUKHT_API int32_t RUKHT_CALL RukHTPortOpen(RukPortHandle *port, int32_t portChoice, int32_t baudChoice,
                                           int32_t modeChoice, int32_t checksumChoice) {
    HTStatus &status = Status();
    status.result = 0;
    status.running.store(1);
    status.count = 0;
    status.total = -1;
    // Without a place for the handle an opened port could never be closed again.
    if (port == nullptr) return HTE_FAIL;
    int16_t number = PortNumberFor(portChoice);
    int32_t baud = BaudRateFor(baudChoice);
    int16_t mode = OpenModeFor(modeChoice);
    *port = RukOpenCom(number, baud, mode);
    if (*port == nullptr) {
        char message[64];
        std::snprintf(message, sizeof message, "COM%d : %d / %d オープンエラー", number, baud, mode);
        PostStatus(message);
        return HTE_OPEN;
    }
    SetChecksumType(checksumChoice);
    return 0;
}

RUKHT_API int32_t RUKHT_CALL RukHTPortClose(RukPortHandle port) {
    RukClearCom(port);
    return RukCloseCom(port);
}

RUKHT_API int32_t RUKHT_CALL RukHTPortClear(RukPortHandle port) {
    RukClearCom(port);
    return 0;
}

}  // extern "C"
