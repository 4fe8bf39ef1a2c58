// The upload the dialogs on screen run: a terminal that announces "STOCK" and sends RECORDS
// records "A1000,10", "A1001,10", ..., pausing PAUSE_MS before each.
#pragma once

#include <string>

#include "sim/upload_exchange.h"

namespace rukht::testing {

inline sim::UploadOptions StockUpload(int records, unsigned pauseMs = 0) {
    sim::UploadOptions terminal;
    for (int i = 0; i < records; ++i) terminal.records.push_back("A" + std::to_string(1000 + i) + ",10");
    terminal.announce = sim::Announcement("STOCK", records);
    terminal.pauseMs = pauseMs;
    return terminal;
}

}  // namespace rukht::testing
