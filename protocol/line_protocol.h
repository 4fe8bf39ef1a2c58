// Internal entries of the line protocol shared by the exported operations, the transfer engines
// and the program download: the send-and-wait loop and the cancel message.
#pragma once

#include <cstdint>

#include "RukHTCom.h"

namespace rukht {

// How the ComSet chooses the line: comset.port is one bit per port (1 = COM1 ... 128 = COM8),
// anything else COM1; comset.baud 2 is 38400 bit/s, anything else 115200.
int16_t PortNumberFor(int32_t portChoice);
int32_t BaudRateFor(int32_t baudChoice);

// Posted when a wait ends because the user (or the host) cancelled.
extern const char kUserAbortMessage[];  // "ユーザーによる中断"

// Clear, send exactly `length` bytes, receive with `tries` reads of about 500 ms, repeat.
// repeats 0 = no limit; returns as soon as a result shares a bit with mask, or HTE_CANCEL
// (posting kUserAbortMessage when the cancel was noticed inside a receive). `dest`, when
// given, must hold 256 bytes. Pumps messages before every read and every resend.
int32_t SendAndWait(RukPortHandle port, const void *bytes, int length, int32_t command, char *dest, int16_t tries,
                    int16_t repeats, int32_t mask);

}  // namespace rukht
