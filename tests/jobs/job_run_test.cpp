// A job run with its report (RukHTRunJob) against the simulated terminal: the name the terminal
// announced and the records stored, as the job goes and once it has ended, also for an upload
// that failed; the job's own file in the place of the record's; the calls that run nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RukHTCom.h"
#include "protocol/ht_status.h"
#include "sim/download_exchange.h"
#include "sim/upload_exchange.h"
#include "support/job_fixture.h"
#include "support/sim_port.h"
#include "transfer/transfer_guard.h"
#include "transfer_elsewhere.h"

using namespace rukht;
using namespace rukht::testing;
namespace sim = rukht::sim;

namespace {

ComSetting CsvJob(int32_t direct, const std::string &filename) {
    ComSetting s = TransferRecord(direct, 16, filename);
    s.foldfile = 1;
    s.itemedit = 2;
    s.csv = CsvSet{1, 0, 2, 0, 1, 0, 1, 0};
    return s;
}

RukHTJobReport EmptyReport() {
    RukHTJobReport report;
    std::memset(&report, 0x5A, sizeof report);  // whatever the host's memory held
    report.size = sizeof report;
    return report;
}

// What the host's callback saw of the report at each message.
struct Seen {
    std::string message;
    int32_t records, announced;
    std::string name;
};
std::vector<Seen> g_seen;
RukHTJobReport *g_report = nullptr;
void RUKHT_CDECL Follow(const char *message, int32_t, int32_t, int32_t) {
    g_seen.push_back({message, g_report->records, g_report->announced, g_report->name});
}

TEST(RunJob, TheReportTellsTheAnnouncedNameAndTheRecordsStoredAsTheUploadGoes) {
    TempFolder folder;
    sim::UploadOptions terminal;
    terminal.announce = "在庫院@2";  // 院 is 0x89 0x40: its second byte is no at sign
    terminal.records = {"A001,10", "B002,20"};
    SimPort port(sim::UploadScenario(terminal));
    ComSetting job = CsvJob(1, folder.path());
    job.foldfile = 2;
    RukHTJobReport report = EmptyReport();
    g_report = &report;
    g_seen.clear();
    SetProgressCallback(Follow);
    EXPECT_EQ(RukHTRunJob(&job, nullptr, &report), 0);
    EXPECT_EQ(Status().callback, Follow);
    SetProgressCallback(nullptr);
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(report.result, 0);
    EXPECT_EQ(report.records, 2);
    EXPECT_EQ(report.total, 2);
    EXPECT_EQ(report.announced, 1);
    EXPECT_EQ(std::string(report.name), "在庫院");
    EXPECT_EQ(std::string(report.message), "ファイル受信 : 正常終了");
    // The file system names the file in UTF-8.
    EXPECT_EQ(ReadBytes(folder.File(u8"在庫院.CSV")), "\"A001\",\"10\"\r\n\"B002\",\"20\"\r\n");

    // The host's callback saw every message, the report up to date at each.
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen.front().announced, 0);
    EXPECT_EQ(g_seen.front().name, "");
    bool sawFirstRecord = false;
    for (const Seen &seen : g_seen) {
        if (seen.message != "レコード 1 / 2 件 受信済み") continue;
        sawFirstRecord = true;
        EXPECT_EQ(seen.records, 1);
        EXPECT_EQ(seen.announced, 1);
        EXPECT_EQ(seen.name, "在庫院");
    }
    EXPECT_TRUE(sawFirstRecord);
    EXPECT_EQ(g_seen.back().message, "ファイル受信 : 正常終了");
}

TEST(RunJob, AFailedUploadReportsTheRecordsAcknowledgedBeforeTheFailure) {
    TempFolder folder;
    sim::UploadOptions terminal;
    terminal.announce = "STOCK@4";
    terminal.records = {"A001,10", "B002,20", "C003,30", "D004,40"};
    terminal.fault = sim::UploadFault::Word;  // "CAN" instead of the third record, every time
    terminal.faultAt = 3;
    terminal.faultTimes = -1;
    SimPort port(sim::UploadScenario(terminal));
    const ComSetting job = CsvJob(1, folder.File("OUT.CSV"));
    RukHTJobReport report = EmptyReport();
    const int32_t result = RukHTRunJob(&job, nullptr, &report);
    EXPECT_NE(result, 0);
    EXPECT_EQ(report.result, result);
    EXPECT_EQ(report.records, 2);
    EXPECT_EQ(report.total, 4);
    EXPECT_EQ(report.announced, 1);
    EXPECT_EQ(std::string(report.name), "STOCK");
    EXPECT_EQ(std::string(report.message), StatusMessage());
    // An overwrite that did not end well keeps its records beside the file it was for.
    EXPECT_EQ(ReadBytes(folder.File("OUT.partial.CSV")), "\"A001\",\"10\"\r\n\"B002\",\"20\"\r\n");
}

TEST(RunJob, AnUploadThatNeverHeardTheTerminalReportsNoName) {
    UnopenablePort port;
    const ComSetting job = CsvJob(1, "/nonexistent/rukht/OUT.CSV");
    RukHTJobReport report = EmptyReport();
    EXPECT_EQ(RukHTRunJob(&job, nullptr, &report), HTE_OPEN);
    EXPECT_EQ(report.result, HTE_OPEN);
    EXPECT_EQ(report.records, 0);
    EXPECT_EQ(report.announced, 0);
    EXPECT_EQ(std::string(report.name), "");
}

TEST(RunJob, TheJobsFileTakesThePlaceOfTheRecordsAndTheRecordIsOnlyRead) {
    TempFolder folder;
    sim::UploadOptions terminal;
    terminal.announce = "STOCK@1";
    terminal.records = {"A001,10"};
    SimPort port(sim::UploadScenario(terminal));
    ComSetting job = CsvJob(1, "/nonexistent/rukht/OUT.CSV");
    job.csv.openmode = 1;  // appends: into a fresh file, the records alone
    const ComSetting before = job;
    const std::string staged = folder.File("staged.CSV");
    EXPECT_EQ(RukHTRunJob(&job, staged.c_str(), nullptr), 0);
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(ReadBytes(staged), "\"A001\",\"10\"\r\n");
    EXPECT_EQ(std::memcmp(&job, &before, sizeof job), 0);
}

TEST(RunJob, ADownloadReportsTheRecordsTheTerminalTook) {
    TempFolder folder;
    WriteBytes(folder.File("M.CSV"), "A001,10\r\nB002,20\r\nC003,30\r\n");
    sim::DownloadOptions terminal;
    terminal.result = std::make_shared<sim::DownloadResult>();
    SimPort port(sim::DownloadScenario(terminal));
    const ComSetting job = CsvJob(2, folder.File("M.CSV"));
    RukHTJobReport report = EmptyReport();
    EXPECT_EQ(RukHTRunJob(&job, nullptr, &report), 0);
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(report.records, 3);
    EXPECT_EQ(report.total, 3);
    EXPECT_EQ(report.announced, 0);
    EXPECT_EQ(terminal.result->records.size(), 3u);
}

int g_callbacks = 0;
void RUKHT_CDECL CountCallback(const char *, int32_t, int32_t, int32_t) { ++g_callbacks; }

TEST(RunJob, ARecordThatNamesNoTransferRunsNothingAndSaysSo) {
    UnopenablePort port;
    ComSetting job = CsvJob(1, "/nonexistent/rukht/OUT.CSV");
    job.filetype = 2;  // a menu is not uploaded
    RukHTJobReport report = EmptyReport();
    SetProgressCallback(CountCallback);
    g_callbacks = 0;
    EXPECT_EQ(RukHTRunJob(&job, nullptr, &report), RUKHT_DIALOG_CLOSED);
    EXPECT_EQ(g_callbacks, 0);
    EXPECT_EQ(Status().callback, CountCallback);
    SetProgressCallback(nullptr);
    EXPECT_EQ(report.size, static_cast<int32_t>(sizeof report));
    EXPECT_EQ(report.result, RUKHT_DIALOG_CLOSED);
    EXPECT_EQ(report.records, 0);
    EXPECT_EQ(report.total, -1);
    EXPECT_EQ(report.announced, 0);
    EXPECT_EQ(std::string(report.name), "");
    EXPECT_EQ(std::string(report.message), "");
}

// A report smaller than this version's is not written, and nothing runs; neither does a job
// while another thread's transfer runs.
TEST(RunJob, ATooSmallReportOrAnotherThreadsTransferRunsNothing) {
    SimPort port("delay 300\n");
    const ComSetting job = CsvJob(1, "/nonexistent/rukht/OUT.CSV");
    RukHTJobReport report = EmptyReport();
    report.size = sizeof report - 1;
    const RukHTJobReport before = report;
    EXPECT_EQ(RukHTRunJob(&job, nullptr, &report), HTE_FAIL);
    EXPECT_EQ(RukHTCheckJob(&job, nullptr, &report), HTE_FAIL);
    EXPECT_EQ(std::memcmp(&report, &before, sizeof report), 0);
    EXPECT_EQ(RukHTRunJob(nullptr, nullptr, nullptr), HTE_FAIL);

    {
        const rukht::testing::TransferElsewhere running;
        report = EmptyReport();
        EXPECT_EQ(RukHTRunJob(&job, nullptr, &report), HTE_FAIL);
        EXPECT_EQ(report.result, HTE_FAIL);
    }
    EXPECT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(port.HostBytes(), "");
}

// From the callback of a running job: the check is refused (it would release the running
// transfer's store library), the job goes on.
ComSetting g_checked;
int32_t g_checkResult = 0;
void RUKHT_CDECL CheckFromCallback(const char *, int32_t, int32_t, int32_t) {
    g_checkResult = RukHTCheckJob(&g_checked, nullptr, nullptr);
}

TEST(RunJob, ACheckFromARunningJobsCallbackIsRefused) {
    TempFolder folder;
    sim::UploadOptions terminal;
    terminal.announce = "STOCK@1";
    terminal.records = {"A001,10"};
    SimPort port(sim::UploadScenario(terminal));
    const ComSetting job = CsvJob(1, folder.File("OUT.CSV"));
    g_checked = CsvJob(1, folder.File("OTHER.CSV"));
    g_checkResult = 0;
    SetProgressCallback(CheckFromCallback);
    EXPECT_EQ(RukHTRunJob(&job, nullptr, nullptr), 0);
    SetProgressCallback(nullptr);
    EXPECT_EQ(g_checkResult, HTE_FAIL);
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(RukHTCheckJob(&g_checked, nullptr, nullptr), 0);  // once it has ended
}

}  // namespace
