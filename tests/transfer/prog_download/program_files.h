// Program files for the download tests: .SYN files built from their counts, companions, and
// Intel HEX files built from data, plus a recorder of every status post.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "RukHTCom.h"
#include "platform/clock.h"
#include "platform/message_pump.h"
#include "protocol/ht_status.h"
#include "support/temp_folder.h"

namespace progtest {

// The tests' whole files (support/temp_folder.h) under the name these tests use.
inline void WriteFile(const std::string &path, const std::string &bytes) { rukht::testing::WriteBytes(path, bytes); }

// A .SYN file whose every byte differs from its neighbours, so misplaced bytes show.
inline std::string SynFile(int n1, int n3) {
    std::string bytes = "HEADER01";
    auto count = [&](int n) {
        bytes += static_cast<char>(n & 0xFF);
        bytes += static_cast<char>(n >> 8);
    };
    auto blocks = [&](int n, int seed) {
        for (int i = 0; i < 64 * n; ++i) bytes += static_cast<char>((i * 13 + seed) & 0xFF);
    };
    count(n1);
    blocks(n1, 1);
    blocks((n1 + 1) / 2, 2);
    count(n3);
    blocks(n3, 3);
    return bytes;
}

// Data at `address` as Intel HEX records of 32 bytes, with an extended linear address record
// and the end-of-file record.
inline std::string HexFile(uint32_t address, const std::vector<uint8_t> &data) {
    auto record = [](uint8_t type, uint16_t at, const uint8_t *bytes, size_t n) {
        std::vector<uint8_t> r = {static_cast<uint8_t>(n), static_cast<uint8_t>(at >> 8), static_cast<uint8_t>(at),
                                  type};
        r.insert(r.end(), bytes, bytes + n);
        uint8_t sum = 0;
        for (uint8_t b : r) sum = static_cast<uint8_t>(sum + b);
        r.push_back(static_cast<uint8_t>(-sum));
        std::string line = ":";
        char digits[3];
        for (uint8_t b : r) {
            std::snprintf(digits, sizeof digits, "%02X", b);
            line += digits;
        }
        return line + "\r\n";
    };
    const uint8_t high[2] = {static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16)};
    std::string text = record(4, 0, high, 2);
    for (size_t i = 0; i < data.size(); i += 32) {
        size_t n = data.size() - i < 32 ? data.size() - i : 32;
        text += record(0, static_cast<uint16_t>(address + i), data.data() + i, n);
    }
    return text + record(1, 0, nullptr, 0);
}

struct Post {
    std::string message;
    int32_t result, count, total;
};

// Every status post of the running download.
inline std::vector<Post> &Posts() {
    static std::vector<Post> posts;
    return posts;
}

inline void RUKHT_CDECL RecordPost(const char *message, int32_t result, int32_t count, int32_t total) {
    Posts().push_back({message, result, count, total});
}

inline ComSet LineSettings(int32_t port = 1, int32_t baud = 1) { return ComSet{port, baud, 1, 1, 1, 1}; }

// Requests a cancel from inside the download's own message pumping, `ms` after it announced
// that it waits for the terminal: however slow the machine, the cancel comes in that wait.
struct CancelPlan {
    uint32_t delayMs = 0;
    bool started = false;  // the download has announced its wait
    uint32_t start = 0;
};
inline CancelPlan &Cancel() {
    static CancelPlan plan;
    return plan;
}
inline void CancelWhenDue() {
    CancelPlan &plan = Cancel();
    if (!plan.started && std::strcmp(rukht::Status().message, "プログラムダウンロード待ち.....") == 0) {
        plan.started = true;
        plan.start = rukht::TickCount();
    }
    if (plan.started && rukht::TicksSince(plan.start) >= plan.delayMs) RukHTCancelCom();
}
inline void CancelAfter(uint32_t ms) {
    Cancel() = CancelPlan{ms};
    rukht::SetMessagePump(CancelWhenDue);
}

}  // namespace progtest
