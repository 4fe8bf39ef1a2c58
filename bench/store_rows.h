// What the database store benchmarks share: the records they upload (10 items: a code, seven
// texts, a number and a date) and the run of those records through the store itself
// (MdbOpenUpload, MdbWriteRecord per record, MdbClose), timed.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "store/mdb_store.h"

namespace bench {

constexpr int kColumns = 10;

inline void MakeItems(int i, char items[kColumns][64]) {
    std::snprintf(items[0], 64, "A%05d", i);
    for (int c = 1; c < 8; ++c) std::snprintf(items[c], 64, "item%d-%d", c, i);
    std::snprintf(items[8], 64, "%d", i % 1000);
    std::snprintf(items[9], 64, "04/03/%02d", 1 + i % 28);
}

inline double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// `rows` records into the table of `mdb` (the database file `path`, or the data source the
// record names); the seconds it took. Any failure ends the program with the store's message.
inline double UploadThroughStore(const char *path, const MdbSet &mdb, int rows) {
    char message[rukht::kStoreMessageSize];
    char items[kColumns][64];
    char record[kColumns * 64];
    const auto start = std::chrono::steady_clock::now();
    if (!rukht::MdbOpenUpload(path, nullptr, &mdb, message)) {
        std::fprintf(stderr, "open: %s\n", message);
        std::exit(1);
    }
    for (int i = 0; i < rows; ++i) {
        MakeItems(i, items);
        std::snprintf(record, sizeof record, "%s,%s,%s,%s,%s,%s,%s,%s,%s,%s", items[0], items[1], items[2], items[3],
                      items[4], items[5], items[6], items[7], items[8], items[9]);
        if (!rukht::MdbWriteRecord(record, nullptr, &mdb, message)) {
            std::fprintf(stderr, "write: %s\n", message);
            std::exit(1);
        }
    }
    rukht::MdbClose();
    return Seconds(start);
}

}  // namespace bench
