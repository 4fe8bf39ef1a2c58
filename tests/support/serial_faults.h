// A serial back end for tests that wraps the platform's own: it records every line setting
// applied and every write (with the settings in force at the time), and injects the faults of
// a FaultPlan. Installed for the object's lifetime; only one at a time.
//
//   SerialFaults faults;                       // records, injects nothing
//   faults.plan().failReadFrom = 3;            // the 3rd read call and all later ones fail
//   ... RukOpenCom / RukReadCom ...
//   faults.applied()   faults.writes()
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/serial_port.h"

namespace rukht::testing {

struct FaultPlan {
    // Read calls are counted from 1; 0 means "never".
    int failReadFrom = 0;         // these read calls fail (a wait just before one ends at once, as
    int failReadCount = 1 << 30;  // ... a failing device's poll does); this many of them
    int emptyReadFrom = 0;        // these read calls return nothing, as when nothing has arrived
    int emptyReadCount = 1 << 30;
    size_t maxReadBytes = 0;  // nonzero: no read returns more (short reads)
    long corruptByte = -1;    // the nth received byte (from 0) is XORed with corruptMask
    unsigned char corruptMask = 0x01;
    int failApplyFrom = 0;  // applyLine calls from this one on fail (counted from 1)
    bool failOpen = false;
    bool failWrites = false;
    bool vanished = false;  // every call on an open device fails, as after unplugging it
};

struct RecordedWrite {
    std::string bytes;
    LineSettings settings;  // the last settings applied before the write
    uint64_t atMicros = 0;  // MonotonicMicros() when the write was called
    // MonotonicMicros() when the last read that brought bytes had returned them (0: none yet).
    uint64_t lastReceivedMicros = 0;
    // What the watcher (SerialFaults::WatchWrites) said when the write was called, before its
    // bytes went out.
    std::string note;
};

// The first write that started less than 2 ms after the last byte the line carried (received
// before it, or sent by the writes before it at `baudRate`, 10 bits a byte), described; empty
// when every write kept the gap.
std::string GapViolation(const std::vector<RecordedWrite> &writes, uint32_t baudRate);

class SerialFaults {
  public:
    SerialFaults();
    ~SerialFaults();
    SerialFaults(const SerialFaults &) = delete;
    SerialFaults &operator=(const SerialFaults &) = delete;

    FaultPlan &plan();
    std::vector<LineSettings> applied() const;
    std::vector<RecordedWrite> writes() const;
    // Asks `watcher` at every write, on the writing thread before the bytes go out, and keeps
    // its answer with the write (RecordedWrite::note): what the host had done by then.
    void WatchWrites(std::function<std::string(const std::string &bytes)> watcher);
    int readCalls() const;
    size_t bytesRead() const;
};

}  // namespace rukht::testing
