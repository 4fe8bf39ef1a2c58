// RukHTRunComSetting: the job of a settings record run without a dialog, over a pseudo-terminal
// against the simulated terminal; the host's record only read, the callback installed for the
// call only.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RukHTCom.h"
#include "protocol/ht_status.h"
#include "sim/download_exchange.h"
#include "sim/upload_exchange.h"
#include "support/sim_port.h"
#include "support/job_fixture.h"
#include "support/transfer_fixture.h"

using namespace rukht;
using namespace rukht::testing;
namespace sim = rukht::sim;

namespace {

std::vector<std::string> g_seen;
int32_t g_lastCount = 0;
// Keeps each message in order, but only the latest count, which after a good run is the number of
// records.
void RUKHT_CDECL Seen(const char *message, int32_t, int32_t count, int32_t) {
    g_seen.emplace_back(message);
    g_lastCount = count;
}
// Does nothing; its address marks the callback the host had installed, so a test can see it come
// back after the run.
void RUKHT_CDECL Before(const char *, int32_t, int32_t, int32_t) {}

TEST(RunComSetting, NullRecordRunsNothing) {
    SetProgressCallback(Before);
    EXPECT_EQ(RukHTRunComSetting(nullptr, Seen), HTE_FAIL);
    EXPECT_EQ(Status().callback, Before);
    // The callback outlives the test, and later tests expect to find none installed.
    SetProgressCallback(nullptr);
}

TEST(RunComSetting, UploadIntoACsvFileLeavesTheHostsRecordAsItWas) {
    TempFolder folder;
    sim::UploadOptions terminal;
    // The announcement is the file name, an at sign and the number of records that follow.
    terminal.announce = "STOCK@2";
    terminal.records = {"A001,10", "B002,20"};
    SimPort port(sim::UploadScenario(terminal));
    ComSetting host = TransferRecord(1, 16, folder.File("OUT.CSV"));
    host.dataitem_edit = 1;
    host.itemedit = 1;
    // Output order: item 2 first, then item 1, so the record "A001,10" is stored as "10","A001".
    host.edittbl.out_itno[0] = 2;
    host.edittbl.out_itno[1] = 1;
    const ComSetting before = host;
    SetProgressCallback(Before);
    g_seen.clear();
    EXPECT_EQ(RukHTRunComSetting(&host, Seen), 0);
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(ReadBytes(folder.File("OUT.CSV")), "\"10\",\"A001\"\r\n\"20\",\"B002\"\r\n");
    // A byte comparison of the whole record, so a change to a field not named here would show as
    // well.
    EXPECT_EQ(std::memcmp(&host, &before, sizeof host), 0);
    EXPECT_EQ(g_lastCount, 2);
    EXPECT_FALSE(g_seen.empty());
    EXPECT_EQ(Status().callback, Before);
    SetProgressCallback(nullptr);
}

TEST(RunComSetting, UploadIntoAFolderNamesTheFileAfterTheTerminal) {
    TempFolder folder;
    sim::UploadOptions terminal;
    terminal.announce = "STOCK@1";
    terminal.records = {"A001,10"};
    SimPort port(sim::UploadScenario(terminal));
    // With foldfile 2 the file name field holds a folder; "STOCK" from the announcement and the
    // extension .CSV make the file's name.
    ComSetting host = TransferRecord(1, 16, folder.path());
    host.foldfile = 2;
    host.itemedit = 2;
    EXPECT_EQ(RukHTRunComSetting(&host, nullptr), 0);
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(ReadBytes(folder.File("STOCK.CSV")), "\"A001\",\"10\"\r\n");
}

TEST(RunComSetting, DownloadOfACsvFile) {
    TempFolder folder;
    WriteBytes(folder.File("M.CSV"), "A001,10\r\nB002,20\r\n");
    sim::DownloadOptions terminal;
    // Made before the scenario takes the options, so that the simulated terminal and the test
    // share one result object.
    terminal.result = std::make_shared<sim::DownloadResult>();
    SimPort port(sim::DownloadScenario(terminal));
    ComSetting host = TransferRecord(2, 16, folder.File("M.CSV"));
    host.itemedit = 2;
    EXPECT_EQ(RukHTRunComSetting(&host, nullptr), 0);
    // The terminal's side has to be finished before its records are compared.
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(terminal.result->records, (std::vector<std::string>{"A001,10", "B002,20"}));
    EXPECT_EQ(Status().callback, nullptr);
}

TEST(RunComSetting, EmptyOutputOrderIsRefusedBeforeAnythingIsSentOrTouched) {
    TempFolder folder;
    // A run that got as far as the port would give HTE_OPEN, so the HTE_FAIL below shows that the
    // refusal comes first.
    UnopenablePort port;
    ComSetting host = TransferRecord(1, 16, folder.File("OUT.CSV"));
    host.dataitem_edit = 1;
    host.itemedit = 1;
    // All entries zero means that no item is chosen for output, although itemedit 1 asks for the
    // table to be used.
    std::memset(host.edittbl.out_itno, 0, sizeof host.edittbl.out_itno);
    g_seen.clear();
    EXPECT_EQ(RukHTRunComSetting(&host, Seen), HTE_FAIL);
    EXPECT_EQ(StatusMessage(), "[ファイル設定]で出力項目を指定してください");
    // Exactly one message: the refusal is posted once and no progress comes before it.
    EXPECT_EQ(g_seen, std::vector<std::string>{"[ファイル設定]で出力項目を指定してください"});
    EXPECT_FALSE(std::filesystem::exists(folder.File("OUT.CSV")));
    EXPECT_EQ(Status().callback, nullptr);
}

// A record whose direction names no transfer (a mask the host narrowed to it): 2048, nothing
// called, no message, and the callback installed before comes back.
TEST(RunComSetting, RecordThatNamesNoTransferGivesTheNoTransferResult) {
    UnopenablePort port;
    ComSetting host = TransferRecord(1, 16, "/nonexistent/OUT.CSV");
    host.direct = 4;
    host.direct_perm = 4;
    host.itemedit = 2;
    // Clears the message an earlier test may have left, such as that of the refused output order;
    // otherwise the empty StatusMessage below would prove nothing.
    ResetStatus();
    SetProgressCallback(Before);
    g_seen.clear();
    EXPECT_EQ(RukHTRunComSetting(&host, Seen), 2048);
    EXPECT_EQ(g_seen, std::vector<std::string>{});
    EXPECT_EQ(StatusMessage(), "");
    EXPECT_EQ(Status().callback, Before);
    SetProgressCallback(nullptr);
}

// Every byte of the host's record 'Z': texts without their end, numbers out of every range.
// The run normalises it into something it can try and fails cleanly (the port is not there).
TEST(RunComSetting, GarbageRecordFailsCleanly) {
    UnopenablePort port;
    ComSetting host;
    // 'Z' is 0x5A, so each 32-bit number becomes 0x5A5A5A5A, or 1515870810, and no text field
    // contains a terminating zero.
    std::memset(&host, 'Z', sizeof host);
    const ComSetting before = host;
    const int32_t result = RukHTRunComSetting(&host, nullptr);
    // Only failure is asked for, not a certain code; the record must still come back byte for byte
    // as it was.
    EXPECT_NE(result, 0);
    EXPECT_EQ(std::memcmp(&host, &before, sizeof host), 0);
}

}  // namespace
