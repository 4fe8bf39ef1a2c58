// One transfer at a time: while an upload runs on one thread, every transfer export called from
// another thread is refused at once with HTE_FAIL and touches nothing (status block, the other
// line, files); the thread that holds the guard may call a transfer inside it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "RukHTCom.h"
#include "platform/clock.h"
#include "support/sim_port.h"
#include "transfer/transfer_guard.h"
#include "support/transfer_fixture.h"

using namespace rukht::testing;
namespace sim = rukht::sim;

namespace {

struct StatusNow {
    std::string message;
    int32_t result = 0, count = 0, total = 0, running = 0;
    bool operator==(const StatusNow &o) const {
        return message == o.message && result == o.result && count == o.count && total == o.total &&
               running == o.running;
    }
};

StatusNow ReadStatus() {
    StatusNow s;
    char message[1024];
    s.running = RukHTStatusGet(message, &s.result, &s.count, &s.total);
    s.message = message;
    return s;
}

std::string Describe(const StatusNow &s) {
    return "\"" + s.message + "\" result " + std::to_string(s.result) + " count " + std::to_string(s.count) + "/" +
           std::to_string(s.total) + " running " + std::to_string(s.running);
}

// Announces ONE@2, sends the first record, then holds the second until released.
sim::Scenario HeldUpload(std::atomic<bool> *release) {
    return [release](sim::Line &line) {
        std::string got;
        do {
            if (!line.ReadLine(&got)) return line.Fail("no VOL");
        } while (got != "VOL");
        line.SendFrame('#', "ONE@2");
        if (!line.ReadLine(&got) || got != "ACK") return line.Fail("name not acknowledged");
        line.SendFrame('0', "A,1");
        if (!line.ReadLine(&got) || got != "ACK") return line.Fail("record 1 not acknowledged");
        while (!*release && !line.Stopping()) line.Pause(5);
        line.SendFrame('1', "B,2");
        if (!line.ReadLine(&got) || got != "ACK") return line.Fail("record 2 not acknowledged");
        line.SendLine("END");
        if (!line.ReadLine(&got) || got != "ACK") return line.Fail("END not acknowledged");
    };
}

bool WaitForCount(int32_t count) {
    const uint32_t start = rukht::TickCount();
    while (ReadStatus().count < count) {
        if (rukht::TicksSince(start) > 20000) return false;
        rukht::SleepMs(2);
    }
    return true;
}

TEST(OneTransferAtATime, AnotherThreadIsRefusedAndTouchesNothing) {
    TempFolder first, second;
    std::atomic<bool> release{false};
    SimPort terminal1(HeldUpload(&release), {}, 1);
    SimPort terminal2("answer-all ACK\n", {}, 2);

    // The running transfer is itself nested inside a guard its thread holds, as the
    // configured run calls the transfer exports.
    int32_t firstResult = -1;
    std::thread runner([&] {
        rukht::TransferGuard outer;
        ASSERT_TRUE(outer.acquired());
        const ComSet line = LineSettings();
        const CsvSet csv = CsvSettings(1, 2, 1, 1);
        firstResult = RukHTUploadCsv(first.path().c_str(), "", &line, nullptr, &csv);
    });
    ASSERT_TRUE(WaitForCount(1)) << terminal1.Report();
    const StatusNow during = ReadStatus();
    EXPECT_EQ(during.running, 1);

    ComSet line2 = LineSettings();
    line2.port = 2;
    const CsvSet csv = CsvSettings(1, 2, 1, 1);
    XlsSet xls{};
    xls.xls_type = 1;
    xls.spsheet = 1;
    xls.startrow = 1;
    MdbSet mdb{};
    mdb.mdb_type = 1;
    std::strcpy(mdb.tablename, "T");
    const std::string folder = second.path();
    const char *f = folder.c_str();
    const struct {
        const char *name;
        std::function<int32_t()> call;
    } calls[] = {
        {"UploadCsv", [&] { return RukHTUploadCsv(f, "U.CSV", &line2, nullptr, &csv); }},
        {"UploadCsv, no ComSet", [&] { return RukHTUploadCsv(f, "U.CSV", nullptr, nullptr, &csv); }},
        {"UploadXls", [&] { return RukHTUploadXls(f, "U.xls", &line2, nullptr, &xls); }},
        {"UploadMdb", [&] { return RukHTUploadMdb(f, "U.mdb", &line2, nullptr, &mdb); }},
        {"DownloadMenu", [&] { return RukHTDownloadMenu("M", f, "M.txt", &line2); }},
        {"DownloadCsv", [&] { return RukHTDownloadCsv("M", f, "D.CSV", &line2, nullptr, &csv); }},
        {"DownloadXls", [&] { return RukHTDownloadXls("M", f, "D.xls", &line2, nullptr, &xls); }},
        {"DownloadMdb", [&] { return RukHTDownloadMdb("M", f, "D.mdb", &line2, nullptr, &mdb); }},
        {"DownloadProgSyn", [&] { return RukHTDownloadProgSyn("P", f, "P.SYN", &line2); }},
        {"DownloadProgHex", [&] { return RukHTDownloadProgHex("P", f, "P.HEX", &line2); }},
    };
    for (const auto &c : calls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), HTE_FAIL);
        const StatusNow after = ReadStatus();
        EXPECT_TRUE(after == during) << Describe(after) << " instead of " << Describe(during);
    }
    EXPECT_EQ(terminal2.HostBytes(), "");
    EXPECT_TRUE(std::filesystem::is_empty(second.path()));

    release = true;
    runner.join();
    ASSERT_TRUE(terminal1.WaitDone()) << terminal1.Report();
    EXPECT_EQ(firstResult, 0);
    EXPECT_EQ(ReadBytes(first.File("ONE.CSV")), "\"A\",\"1\"\r\n\"B\",\"2\"\r\n");

    // Once the transfer has ended, another thread may start one: this one gets as far as its
    // parameter check.
    EXPECT_EQ(RukHTUploadCsv(f, "U.CSV", nullptr, nullptr, &csv), HTE_FAIL);
    EXPECT_EQ(ReadStatus().message, "パラメータエラー：通信情報が設定されていません");
}

TEST(OneTransferAtATime, TheGuardIsTakenAgainOnlyByItsOwnThread) {
    rukht::TransferGuard outer;
    ASSERT_TRUE(outer.acquired());
    {
        rukht::TransferGuard nested;
        EXPECT_TRUE(nested.acquired());
    }
    bool elsewhere = true;
    std::thread([&] { elsewhere = rukht::TransferGuard().acquired(); }).join();
    EXPECT_FALSE(elsewhere);  // the nested release did not free it
}

}  // namespace
