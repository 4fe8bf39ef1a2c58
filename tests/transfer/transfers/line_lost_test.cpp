// A line that is gone (the terminal's side of the pseudo-terminal closed, as when a cable adapter
// is unplugged) ends every transfer with HTE_LOST and "通信回線が切断されました" instead of
// waiting or resending into the dead line; an upload keeps what it acknowledged and sends
// nothing more. A line that is merely silent is no lost line.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "RukHTCom.h"
#include "platform/clock.h"
#include "support/serial_faults.h"
#include "support/sim_port.h"
#include "support/test_clock.h"
#include "support/transfer_fixture.h"

using namespace rukht::testing;

namespace {

const char kLost[] = "通信回線が切断されました";

bool Contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// Runs `transfer` on a thread of its own; hangs the terminal up once the host has sent `cue`.
// A transfer that has not ended long after the hang-up is cancelled (and the case fails), so a
// missed hang-up shows as a failure, not as a hung test run.
struct Outcome {
    int32_t result = 0;
    bool endedByItself = false;
    std::string message;
};

Outcome RunAndHangUp(SimPort &terminal, const std::string &cue, const std::function<int32_t()> &transfer) {
    Outcome outcome;
    std::atomic<bool> done{false};
    std::thread runner([&] {
        outcome.result = transfer();
        done = true;
    });
    uint32_t start = rukht::TickCount();
    while (!Contains(terminal.HostBytes(), cue) && rukht::TicksSince(start) < 20000) rukht::SleepMs(5);
    terminal.terminal().Stop();
    start = rukht::TickCount();
    while (!done && rukht::TicksSince(start) < 20000) rukht::SleepMs(5);
    outcome.endedByItself = done;
    if (!done) RukHTCancelCom();
    runner.join();
    char message[1024];
    RukHTStatusGet(message, nullptr, nullptr, nullptr);
    outcome.message = message;
    return outcome;
}

TEST(LineLost, EveryTransferEndsWithItsOwnResultAndMessage) {
    TempFolder folder;
    WriteBytes(folder.File("D.CSV"), "1,Apple\r\n2,Pear\r\n");
    WriteBytes(folder.File("P.SYN"), std::string("HEADER01\0\0\0\0", 12));  // no blocks
    WriteBytes(folder.File("P.ini"), std::string(200, 'i'));
    const std::string f = folder.path();
    const ComSet line = LineSettings();
    const CsvSet csv = CsvSettings(1, 2, 1, 1);
    const struct {
        const char *name;
        const char *script;
        const char *cue;  // hung up once the host has sent this
        std::function<int32_t()> transfer;
    } cases[] = {
        {"upload, waiting for the file name", "ignore 100000", "VOL\r",
         [&] { return RukHTUploadCsv(f.c_str(), "U.CSV", &line, nullptr, &csv); }},
        {"download, waiting for the title's answer", "ignore 100000", "MASTER\r",
         [&] { return RukHTDownloadCsv("", f.c_str(), "D.CSV", &line, nullptr, &csv); }},
        {"download, waiting for a record's answer", "expect MASTER\nsend ACK\nignore 100000", "Apple",
         [&] { return RukHTDownloadCsv("", f.c_str(), "D.CSV", &line, nullptr, &csv); }},
        {"program download, waiting for the name's answer", "ignore 100000", "DAVEVE\r",
         [&] { return RukHTDownloadProgSyn("", f.c_str(), "P.SYN", &line); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimPort terminal(c.script);
        const Outcome outcome = RunAndHangUp(terminal, c.cue, c.transfer);
        EXPECT_TRUE(outcome.endedByItself) << "the lost line went unnoticed";
        EXPECT_EQ(outcome.result, HTE_LOST) << RukHTResultName(outcome.result);
        EXPECT_EQ(outcome.message, kLost);
        EXPECT_EQ(RukHTStatusGet(nullptr, nullptr, nullptr, nullptr), 0);  // not running
    }
}

// The record phase: what was acknowledged stays stored, and no "CAN" goes into the dead line.
TEST(LineLost, AnUploadKeepsWhatItAcknowledgedAndSendsNothingMore) {
    TempFolder folder;
    SimPort terminal(
        "expect VOL\nframe # ONE@3\nexpect ACK\nframe 0 A,1\nexpect ACK\n"
        "ignore 100000");
    SerialFaults faults;  // records every write the library makes
    const ComSet line = LineSettings();
    const CsvSet csv = CsvSettings(1, 2, 1, 1);
    const std::string f = folder.path();
    const Outcome outcome = RunAndHangUp(terminal, "ACK\rACK\r",
                                         [&] { return RukHTUploadCsv(f.c_str(), "", &line, nullptr, &csv); });
    EXPECT_TRUE(outcome.endedByItself) << "the lost line went unnoticed";
    EXPECT_EQ(outcome.result, HTE_LOST) << RukHTResultName(outcome.result);
    // It overwrote: the record is kept beside the file it was for, and the message says where.
    const std::string kept = folder.File("ONE.partial.CSV");
    EXPECT_EQ(outcome.message, std::string(kLost) + " : 受信済みのレコードは " + kept + " に保存されています");
    EXPECT_EQ(ReadBytes(kept), "\"A\",\"1\"\r\n");
    EXPECT_FALSE(std::filesystem::exists(folder.File("ONE.CSV")));
    int32_t count = 0;
    RukHTStatusGet(nullptr, nullptr, &count, nullptr);
    EXPECT_EQ(count, 1);
    const auto writes = faults.writes();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().bytes, "ACK\r");  // the record's acknowledgement was the last
}

// A terminal that stays silent is still waited for: only a line that is gone ends the wait.
TEST(LineLost, ASilentLineIsNoLostLine) {
    TempFolder folder;
    SimPort terminal("ignore 100000");
    TestClock clock;  // the silence passes at once; a lost line would still show at every wait
    CancelLater cancel(1500);
    const ComSet line = LineSettings();
    const CsvSet csv = CsvSettings(1, 2, 1, 1);
    EXPECT_EQ(RukHTUploadCsv(folder.path().c_str(), "U.CSV", &line, nullptr, &csv), HTE_CANCEL);
    EXPECT_TRUE(terminal.terminal().WaitTookHostBytes(20000));
    EXPECT_TRUE(Contains(terminal.HostBytes(), "VOL\rVOL\rVOL\r"));
}

}  // namespace
