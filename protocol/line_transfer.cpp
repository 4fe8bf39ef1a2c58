// Sending one line and receiving one line: raw lines, data frames, and the receive that tries
// a number of reads and classifies what arrived.
#include <cstring>

#include "RukHTCom.h"
#include "protocol/frame.h"
#include "protocol/ht_status.h"
#include "protocol/line_protocol.h"

using namespace rukht;

extern "C" {

// A text too long for the line buffer is not sent at all (result 0, as a failed write) rather
// than sent cut short.
RUKHT_API int32_t RUKHT_CALL RukHTPutRawData(RukPortHandle port, const char *text) {
    char line[kRawLineBufferSize];
    if (BuildRawLine(text, line) < 0) return 0;
    return RukWriteCom(port, line);
}

RUKHT_API int32_t RUKHT_CALL RukHTPutTextData(RukPortHandle port, const char *text, int32_t command) {
    char frame[kFrameBufferSize];
    int length = BuildFrame(command, text, frame);
    if (length < 0) return 0;
    // By length: a command character 0 must not end the frame after its start mark.
    return RukWriteComEx(port, frame, static_cast<int16_t>(length));
}

// One read of up to about 500 ms; the CR (or, on a line cut at 255 bytes, its last
// character) is removed. A line that is gone gives HTE_LOST. Does not look at `running`.
RUKHT_API int32_t RUKHT_CALL RukHTGetRawData(RukPortHandle port, char *buffer) {
    PumpMessages();
    if (buffer == nullptr) return HTE_FAIL;
    int32_t n = RukReadCom(port, buffer, 13);
    if (n == -1) return HTE_TIMEOUT;
    if (n == -2) return HTE_LOST;
    if (n < 0) return HTE_FAIL;
    if (n > 0) buffer[n - 1] = '\0';
    return 0;
}

RUKHT_API int32_t RUKHT_CALL RukHTGetTextData(RukPortHandle port, char *dest, int32_t command, int16_t tries) {
    char line[512];
    line[0] = '\0';
    int32_t result = HTE_TIMEOUT;
    for (int16_t i = 0; i < tries; ++i) {
        PumpMessages();
        if (Status().running.load() == 0) return HTE_CANCEL;
        result = RukHTGetRawData(port, line);
        if (result != HTE_TIMEOUT) break;
    }
    if (result != 0) return result;
    return ClassifyLine(line, dest, command);
}

}  // extern "C"
