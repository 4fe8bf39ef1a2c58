// The composite operations most exchanges are made of: send and wait for an answer, resending
// up to a number of repeats, and receive with "NAK" retries.
#include "RukHTCom.h"
#include "protocol/frame.h"
#include "protocol/ht_status.h"
#include "protocol/line_protocol.h"

namespace rukht {

const char kUserAbortMessage[] = "ユーザーによる中断";

namespace {

bool Cancelled() { return Status().running.load() == 0; }

// HTE_FAIL from a receive means there is no port, HTE_LOST that the line is gone (the other
// side hung up, the device vanished): no repeat or retry can change either, and without this
// an unlimited loop would resend into a dead line forever.
bool Hopeless(int32_t result) { return result == HTE_FAIL || result == HTE_LOST; }

}  // namespace

int32_t SendAndWait(RukPortHandle port, const void *bytes, int length, int32_t command, char *dest, int16_t tries,
                    int16_t repeats, int32_t mask) {
    PumpMessages();
    if (Cancelled()) return HTE_CANCEL;
    if (length < 0 || length > 32767) return HTE_FAIL;
    int attempts = 0;
    for (;;) {
        RukClearCom(port);  // an answer to an earlier sending must not count for this one
        RukWriteComEx(port, bytes, static_cast<int16_t>(length));  // a failed write shows as silence
        int32_t result = RukHTGetTextData(port, dest, command, tries);
        if (result == HTE_CANCEL) {
            PostStatus(kUserAbortMessage);
            return result;
        }
        if (repeats != 0) ++attempts;
        if (result & mask) return result;
        if (repeats != 0 && attempts >= repeats) return result;
        if (Hopeless(result)) return result;
        PumpMessages();
        if (Cancelled()) return HTE_CANCEL;
    }
}

}  // namespace rukht

using namespace rukht;

extern "C" {

RUKHT_API int32_t RUKHT_CALL RukHTPutRawData_Wait(RukPortHandle port, const char *text, int32_t command, char *dest,
                                                  int16_t tries, int16_t repeats, int32_t mask) {
    char line[kRawLineBufferSize];
    int length = BuildRawLine(text, line);
    if (length < 0) return HTE_FAIL;
    return SendAndWait(port, line, length, command, dest, tries, repeats, mask);
}

RUKHT_API int32_t RUKHT_CALL RukHTPutTextData_Wait(RukPortHandle port, const char *text, int32_t command, char *dest,
                                                   int16_t tries, int16_t repeats, int32_t mask) {
    char frame[kFrameBufferSize];
    int length = BuildFrame(command, text, frame);
    if (length < 0) return HTE_FAIL;
    return SendAndWait(port, frame, length, command, dest, tries, repeats, mask);
}

// With retries N at most N receives and N-1 "NAK" lines; with 0 no "NAK" and no limit.
RUKHT_API int32_t RUKHT_CALL RukHTGetTextData_Retry(RukPortHandle port, char *dest, int32_t command, int16_t tries,
                                                    int16_t retries, int32_t mask) {
    int32_t result = RukHTGetTextData(port, dest, command, tries);
    if (result & mask) return result;
    int attempts = 0;
    for (;;) {
        if (result == HTE_CANCEL) {
            PostStatus(kUserAbortMessage);
            return result;
        }
        if (Hopeless(result)) return result;
        if (retries != 0) {
            ++attempts;
            if (attempts >= retries) return result;
            RukHTPutRawData(port, "NAK");
        }
        result = RukHTGetTextData(port, dest, command, tries);
        if (result & mask) return result;
    }
}

}  // extern "C"
