// Uploads through RukHTUploadCsv against the simulated terminal on a pseudo-terminal: the
// exchange byte for byte, what lands in the file, and how failures end the exchange.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RukHTCom.h"
#include "sim/download_exchange.h"
#include "sim/frames.h"
#include "sim/upload_exchange.h"
#include "support/serial_faults.h"
#include "support/sim_port.h"
#include "support/test_clock.h"
#include "support/transfer_fixture.h"

using namespace rukht::testing;
namespace sim = rukht::sim;

namespace {

sim::UploadOptions Terminal(std::string announce, std::vector<std::string> records) {
    sim::UploadOptions options;
    options.announce = std::move(announce);
    options.records = std::move(records);
    return options;
}

struct Upload {
    int32_t result = 0, count = 0, total = 0;
    std::string message;
};

Upload RunCsvUpload(const std::string &folder, const std::string &name, const ComSet &line, const EditTbl *table,
                    const CsvSet *csv) {
    Upload upload;
    upload.result = RukHTUploadCsv(folder.c_str(), name.c_str(), &line, table, csv);
    char message[1024];
    EXPECT_EQ(RukHTStatusGet(message, nullptr, &upload.count, &upload.total), 0);
    upload.message = message;
    return upload;
}

std::string Frame(char command, const std::string &text) { return sim::BuildFrame(command, text, 1); }

// The last message of an overwriting upload that ended early: why, and where its records are.
std::string KeptBeside(const std::string &why, const std::string &partial) {
    return why + " : 受信済みのレコードは " + partial + " に保存されています";
}

// The host's lines with the repeated requests before the answer folded into one.
std::vector<std::string> FoldRequests(std::vector<std::string> lines) {
    while (lines.size() > 1 && lines[0] == lines[1] && (lines[0] == "VOL" || lines[0] == "ENQ"))
        lines.erase(lines.begin());
    return lines;
}

TEST(Upload, TwoRecordsWithSequenceDigitsByteForByte) {
    TempFolder folder;
    SimPort port(sim::UploadScenario(Terminal("STOCK@2", {"A001,10", "B002,20"})));
    PostedMessages posted;
    CsvSet csv = CsvSettings(1, 2, 1, 1);
    Upload upload = RunCsvUpload(folder.path(), "", LineSettings(), nullptr, &csv);
    ASSERT_TRUE(port.WaitDone()) << port.Report();

    EXPECT_EQ(upload.result, 0);
    EXPECT_EQ(upload.count, 2);
    EXPECT_EQ(upload.total, 2);
    EXPECT_EQ(FoldRequests(port.HostLines()), (std::vector<std::string>{"VOL", "ACK", "ACK", "ACK", "ACK"}));
    EXPECT_EQ(port.terminal().transcript().BytesFrom(sim::Side::Terminal),
              Frame('#', "STOCK@2") + Frame('0', "A001,10") + Frame('1', "B002,20") + "END\r");
    EXPECT_EQ(ReadBytes(folder.File("STOCK.CSV")), "\"A001\",\"10\"\r\n\"B002\",\"20\"\r\n");
    EXPECT_TRUE(posted.Contains("レコード 2 / 2 件 受信済み"));
    EXPECT_EQ(upload.message, "ファイル受信 : 正常終了");
    const std::vector<std::string> start(posted.all().begin(), posted.all().begin() + 6);
    EXPECT_EQ(start, (std::vector<std::string>{"", "通信ポート初期化中  .....", "通信ポート正常オープン",
                                               "ファイル名受信待ち .....", "初期処理中 .....", "データ受信待ち....."}));
}

size_t CountLines(const std::string &path) {
    const std::string bytes = ReadBytes(path);
    return static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

// On a line paced like a wire at 115200 bit/s: each record is in the file when its "ACK" is
// written (an overwriting upload's file beside the target until the end, then the target),
// however little of the 2 ms gap is left, and every write of the host starts at least 2 ms
// after the last byte the line carried, received or sent.
TEST(Upload, EachRecordIsStoredBeforeItsAckAndEveryWriteKeepsTheGap) {
    TempFolder folder;
    sim::TerminalOptions paced;
    paced.wireBaudRate = 115200;
    SimPort port(sim::UploadScenario(Terminal("GAP@5", {"A1,10", "A2,20", "A3,30", "A4,40", "A5,50"})), paced);
    SerialFaults faults;
    const std::string path = folder.File("GAP.CSV"), partial = folder.File("GAP.partial.CSV");
    faults.WatchWrites([&](const std::string &bytes) {
        if (bytes != "ACK\r") return std::string();
        return std::to_string(CountLines(std::filesystem::exists(partial) ? partial : path));
    });
    CsvSet csv = CsvSettings(1, 2, 1, 1);
    Upload upload = RunCsvUpload(folder.path(), "", LineSettings(), nullptr, &csv);
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    ASSERT_EQ(upload.result, 0) << upload.message;

    std::vector<std::string> linesAtAcks;
    for (const RecordedWrite &w : faults.writes())
        if (w.bytes == "ACK\r") linesAtAcks.push_back(w.note);
    // The file name's, the five records', "END"'s.
    EXPECT_EQ(linesAtAcks, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "5"}));
    EXPECT_EQ(GapViolation(faults.writes(), 115200), "");
}

struct FileCase {
    const char *title;
    CsvSet csv;
    std::vector<int16_t> order;  // empty: no item table
    const char *expected;
};

TEST(Upload, SeparatorsQuotesAndItemOrders) {
    const std::vector<std::string> records = {"A01,10,ab'c", "x,,z"};
    const FileCase cases[] = {
        {"comma, single quote", CsvSettings(1, 2, 1, 2), {}, "'A01','10','ab''c'\r\n'x',,'z'\r\n"},
        {"tab, order 3 empty 1", CsvSettings(1, 2, 2, 2), {3, 9999, 1, 0}, "'ab''c'\t\t'A01'\r\n'z'\t\t'x'\r\n"},
        {"semicolon, labelled none", CsvSettings(1, 2, 8, 4), {2, 5, 0}, "\"10\";\r\n;\r\n"},
        {"space", CsvSettings(1, 2, 4, 1), {}, "\"A01\" \"10\" \"ab'c\"\r\n\"x\"  \"z\"\r\n"},
        {"no conversion", CsvSettings(1, 2, 16, 2), {2, 1, 0}, "A01,10,ab'c\r\nx,,z\r\n"},
        {"withtitle 0: absent", CsvSettings(0, 1, 2, 2), {}, "A01,10,ab'c\r\nx,,z\r\n"},
    };
    for (const FileCase &c : cases) {
        SCOPED_TRACE(c.title);
        TempFolder folder;
        WriteBytes(folder.File("OUT.CSV"), "old line\r\n");  // withtitle 0 overwrites too
        SimPort port(sim::UploadScenario(Terminal("X@2", records)));
        EditTbl table = ItemOrder(c.order);
        Upload upload = RunCsvUpload(folder.path(), "OUT.CSV", LineSettings(), c.order.empty() ? nullptr : &table,
                                     &c.csv);
        ASSERT_TRUE(port.WaitDone()) << port.Report();
        EXPECT_EQ(upload.result, 0);
        EXPECT_EQ(ReadBytes(folder.File("OUT.CSV")), c.expected);
    }
}

// Appending keeps the old lines, and its first record starts a line of its own also when the
// old last line has no line end; overwriting drops them.
TEST(Upload, AppendKeepsTheOldLinesOverwriteDropsThem) {
    const struct {
        int openmode;
        const char *old, *after;
    } cases[] = {
        {1, "old\r\n", "old\r\n\"n\",\"1\"\r\n"}, {1, "OLD,1", "OLD,1\r\n\"n\",\"1\"\r\n"},
        {1, "old\n", "old\n\"n\",\"1\"\r\n"},     {1, "", "\"n\",\"1\"\r\n"},
        {2, "old\r\n", "\"n\",\"1\"\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.openmode) + " " + c.old);
        TempFolder folder;
        WriteBytes(folder.File("A.CSV"), c.old);
        SimPort port(sim::UploadScenario(Terminal("IGNORED@1", {"n,1"})));
        CsvSet csv = CsvSettings(2, c.openmode, 1, 1);  // a title row is never written
        Upload upload = RunCsvUpload(folder.path(), "A.CSV", LineSettings(), nullptr, &csv);
        ASSERT_TRUE(port.WaitDone()) << port.Report();
        EXPECT_EQ(upload.result, 0);
        EXPECT_EQ(ReadBytes(folder.File("A.CSV")), c.after);
    }
}

TEST(Upload, AnnouncementsNameTheFileAndSetTheTotal) {
    const struct {
        const char *announce;
        const char *file;
        int32_t total;
        const char *progress;
    } cases[] = {
        {"", "Dummy.CSV", -1, "レコード 1 件 受信済み"},
        {"DATA@0", "DATA.CSV", 0, "レコード 1 / 0 件 受信済み"},
        {"DATA", "DATA.CSV", -1, "レコード 1 件 受信済み"},
        {"S@12abc@3", "S.CSV", 12, "レコード 1 / 12 件 受信済み"},
        // Whatever the name holds, the file stays inside the folder.
        {"../../evil@1", "evil.CSV", 1, "レコード 1 / 1 件 受信済み"},
        {"/tmp/x\\y\x01z", "yz.CSV", -1, "レコード 1 件 受信済み"},
        {"..@1", "Dummy.CSV", 1, "レコード 1 / 1 件 受信済み"},
        {"@4", "Dummy.CSV", 4, "レコード 1 / 4 件 受信済み"},  // no name before the at sign
        // The second byte of a double-byte character may be 0x40: only a real at sign counts.
        {"院内@5", u8"院内.CSV", 5, "レコード 1 / 5 件 受信済み"},
        {"ァ", u8"ァ.CSV", -1, "レコード 1 件 受信済み"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.announce);
        TempFolder folder;
        SimPort port(sim::UploadScenario(Terminal(c.announce, {"r"})));
        PostedMessages posted;
        CsvSet csv = CsvSettings(1, 2, 16, 1);
        Upload upload = RunCsvUpload(folder.path(), "", LineSettings(), nullptr, &csv);
        ASSERT_TRUE(port.WaitDone()) << port.Report();
        EXPECT_EQ(upload.result, 0);
        EXPECT_EQ(upload.total, c.total);
        EXPECT_EQ(ReadBytes(folder.File(c.file)), "r\r\n");
        EXPECT_TRUE(posted.Contains(c.progress));
    }
}

TEST(Upload, FileNameArgumentWinsButTheTotalStillCounts) {
    TempFolder folder;
    SimPort port(sim::UploadScenario(Terminal("STOCK@5", {"a"})));
    CsvSet csv = CsvSettings(1, 2, 16, 1);
    const std::string target = folder.File("mine.txt");
    Upload upload = RunCsvUpload("", target, LineSettings(), nullptr, &csv);
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(upload.result, 0);
    EXPECT_EQ(upload.total, 5);
    EXPECT_EQ(ReadBytes(target), "a\r\n");
}

TEST(Upload, ElevenRecordsWrapTheDigitAndEnqStartsIt) {
    std::vector<std::string> records;
    for (int n = 1; n <= 11; ++n) records.push_back("R" + std::to_string(n));
    sim::UploadOptions options = Terminal("W@11", records);
    options.startWord = "ENQ";
    TempFolder folder;
    SimPort port(sim::UploadScenario(options));
    CsvSet csv = CsvSettings(1, 2, 16, 1);
    Upload upload = RunCsvUpload(folder.path(), "", LineSettings(1, 2), nullptr, &csv);
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(upload.result, 0);
    EXPECT_EQ(upload.count, 11);
    const std::string bytes = port.terminal().transcript().BytesFrom(sim::Side::Terminal);
    EXPECT_NE(bytes.find(Frame('0', "R11")), std::string::npos);
    EXPECT_EQ(FoldRequests(port.HostLines()).front(), "ENQ");
}

TEST(Upload, PlainLinesAreStoredExactlyAsTheyCame) {
    sim::UploadOptions options = Terminal("P@2", {"^0looks,like*00", "plain,line"});
    options.protocol = 2;
    TempFolder folder;
    SimPort port(sim::UploadScenario(options));
    CsvSet csv = CsvSettings(1, 2, 16, 1);
    Upload upload = RunCsvUpload(folder.path(), "", LineSettings(2), nullptr, &csv);
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(upload.result, 0);
    EXPECT_EQ(ReadBytes(folder.File("P.CSV")), "^0looks,like*00\r\nplain,line\r\n");
}

TEST(Upload, DamagedFramesAreAskedForAgainAndStoredOnce) {
    for (sim::UploadFault fault :
         {sim::UploadFault::BadChecksum, sim::UploadFault::WrongDigit, sim::UploadFault::Garbage}) {
        sim::UploadOptions options = Terminal("D@3", {"a", "b", "c"});
        options.fault = fault;
        options.faultAt = 2;
        options.faultTimes = 2;
        TempFolder folder;
        SimPort port(sim::UploadScenario(options));
        CsvSet csv = CsvSettings(1, 2, 16, 1);
        Upload upload = RunCsvUpload(folder.path(), "", LineSettings(), nullptr, &csv);
        ASSERT_TRUE(port.WaitDone()) << port.Report();
        EXPECT_EQ(upload.result, 0);
        EXPECT_EQ(ReadBytes(folder.File("D.CSV")), "a\r\nb\r\nc\r\n");
        EXPECT_EQ(FoldRequests(port.HostLines()),
                  (std::vector<std::string>{"VOL", "ACK", "ACK", "NAK", "NAK", "ACK", "ACK", "ACK"}));
    }
}

TEST(Upload, AFrameDamagedTwentyTimesEndsWithBelThenCan) {
    sim::UploadOptions options = Terminal("D@2", {"a", "b"});
    options.fault = sim::UploadFault::BadChecksum;
    options.faultAt = 2;
    options.faultTimes = -1;
    TempFolder folder;
    SimPort port(sim::UploadScenario(options));
    CsvSet csv = CsvSettings(1, 2, 16, 1);
    Upload upload = RunCsvUpload(folder.path(), "", LineSettings(), nullptr, &csv);
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(upload.result, HTE_CRC);
    EXPECT_EQ(upload.count, 1);
    std::vector<std::string> lines = FoldRequests(port.HostLines());
    ASSERT_EQ(lines.size(), 3u + 19u + 2u);  // VOL, ACK (name), ACK (a), 19 NAK, BEL, CAN
    EXPECT_EQ(lines[lines.size() - 2], "BEL");
    EXPECT_EQ(lines.back(), "CAN");
    // What was acknowledged stays, beside the file the upload would have replaced.
    EXPECT_EQ(upload.message, KeptBeside("データ受信 : パケットＣＲＣエラー", folder.File("D.partial.CSV")));
    EXPECT_EQ(ReadBytes(folder.File("D.partial.CSV")), "a\r\n");
}

TEST(Upload, CancelWhileTheNameIsAwaited) {
    sim::UploadOptions options = Terminal("N@1", {"a"});
    options.unansweredRequests = -1;
    TempFolder folder;
    SimPort port(sim::UploadScenario(options));
    CsvSet csv = CsvSettings(1, 2, 16, 1);
    TestClock clock;
    Upload upload;
    {
        CancelLater cancel(1200);
        upload = RunCsvUpload(folder.path(), "", LineSettings(), nullptr, &csv);
    }
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(upload.result, HTE_CANCEL);
    EXPECT_EQ(upload.message, "ユーザーによる中断");
    EXPECT_EQ(port.HostLines().back(), "CAN");
    EXPECT_FALSE(rukht::testing::ReadBytes(folder.File("N.CSV")).size());
}

TEST(Upload, StoreFailures) {
    {  // the file cannot be opened: the name is acknowledged, then "CAN"
        SimPort port(sim::UploadScenario(Terminal("F@1", {"a"})));
        CsvSet csv = CsvSettings(1, 2, 1, 1);
        Upload upload = RunCsvUpload("/nonexistent-folder", "", LineSettings(), nullptr, &csv);
        ASSERT_TRUE(port.WaitDone()) << port.Report();
        EXPECT_EQ(upload.result, HTE_FILE);
        EXPECT_EQ(upload.message, "ファイルオープンエラー");
        EXPECT_EQ(FoldRequests(port.HostLines()), (std::vector<std::string>{"VOL", "ACK", "CAN"}));
    }
    {  // a record that cannot be written is never acknowledged
        SimPort port(sim::UploadScenario(Terminal("F@1", {"a"})));
        CsvSet csv = CsvSettings(1, 2, 1, 1);
        Upload upload = RunCsvUpload("", "/dev/full", LineSettings(), nullptr, &csv);
        ASSERT_TRUE(port.WaitDone()) << port.Report();
        EXPECT_EQ(upload.result, HTE_WRITE);
        EXPECT_EQ(upload.count, 0);
        EXPECT_EQ(upload.message, "レコード受信 : 書き込みエラー");
        EXPECT_EQ(FoldRequests(port.HostLines()), (std::vector<std::string>{"VOL", "ACK", "CAN"}));
    }
}

TEST(Upload, EndAtOnceEmptiesTheFile) {
    TempFolder folder;
    WriteBytes(folder.File("E.CSV"), "old\r\n");
    SimPort port(sim::UploadScenario(Terminal("E@0", {})));
    CsvSet csv = CsvSettings(1, 2, 1, 1);
    Upload upload = RunCsvUpload(folder.path(), "", LineSettings(), nullptr, &csv);
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(upload.result, 0);
    EXPECT_EQ(upload.count, 0);
    EXPECT_EQ(ReadBytes(folder.File("E.CSV")), "");
}

}  // namespace

namespace {

TEST(Upload, CommunicationLogNotesTheNameAndEveryRecord) {
    TempFolder folder;
    const std::string log = folder.File("log.txt");
    ASSERT_NE(RukHTDataLogStart(log.c_str()), 0);
    SimPort port(sim::UploadScenario(Terminal("LOG@2", {"a,1", "b,2"})));
    CsvSet csv = CsvSettings(1, 2, 1, 1);
    Upload upload = RunCsvUpload(folder.path(), "", LineSettings(), nullptr, &csv);
    RukHTDataLogEnd();
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(upload.result, 0);
    const std::string text = ReadBytes(log);
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
    EXPECT_EQ(text.substr(0, 6), "( UP )");
    EXPECT_NE(text.find("[FNAME] LOG@2\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[    1] a,1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[    2] b,2\r\n"), std::string::npos) << text;
}

// A host may start and end the log from other threads while an upload writes to it: every call
// is honoured in turn, the upload goes on, and every line that reaches a log is whole.
TEST(Upload, TheLogStartedAndEndedFromOtherThreadsDuringAnUpload) {
    TempFolder folder;
    sim::UploadOptions options = Terminal("LOG@500", {});
    options.generatedCount = 500;
    options.generatedSize = 20;
    SimPort port(sim::UploadScenario(options));
    const std::string logs[] = {folder.File("one.txt"), folder.File("two.txt")};
    std::atomic<bool> uploading{true};
    std::vector<std::thread> hosts;
    for (const std::string &log : logs)
        hosts.emplace_back([&uploading, &log] {
            while (uploading) {
                EXPECT_NE(RukHTDataLogStart(log.c_str()), 0);
                RukHTDataLogEnd();
            }
        });
    CsvSet csv = CsvSettings(1, 2, 16, 1);
    Upload upload = RunCsvUpload(folder.path(), "", LineSettings(), nullptr, &csv);
    uploading = false;
    for (std::thread &host : hosts) host.join();
    RukHTDataLogEnd();
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(upload.result, 0) << upload.message;
    EXPECT_EQ(CountLines(folder.File("LOG.CSV")), 500u);
    const std::regex line(R"(\( UP \) \d\d/\d\d/\d\d \d\d:\d\d:\d\d \[(FNAME|[ \d]{5})\] [^\r\n]*)");
    for (const std::string &log : logs) {
        std::istringstream lines(ReadBytes(log));
        for (std::string text; std::getline(lines, text);) {
            ASSERT_TRUE(!text.empty() && text.back() == '\r') << text;
            text.pop_back();
            ASSERT_TRUE(std::regex_match(text, line)) << text;
        }
    }
}

}  // namespace

namespace {

TEST(Upload, AnItemTableWithNametypeZeroCountsAsAbsent) {
    TempFolder folder;
    SimPort port(sim::UploadScenario(Terminal("T@1", {"a,b"})));
    EditTbl table = ItemOrder({2, 1, 0});
    table.nametype = 0;
    CsvSet csv = CsvSettings(1, 2, 1, 1);
    Upload upload = RunCsvUpload(folder.path(), "", LineSettings(), &table, &csv);
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(upload.result, 0);
    EXPECT_EQ(ReadBytes(folder.File("T.CSV")), "\"a\",\"b\"\r\n");
}

}  // namespace

namespace {

// The options host developers give rukht-sim --scenario upload=... and download=...
TEST(SimulatedTerminalOptions, NamedScenariosTakeTheirOptions) {
    std::string error;
    sim::Scenario upload = sim::MakeUploadScenario("name=S,total=none,count=2,size=10", &error);
    ASSERT_TRUE(upload) << error;
    TempFolder folder;
    SimPort port(upload);
    CsvSet csv = CsvSettings(1, 2, 16, 1);
    Upload result = RunCsvUpload(folder.path(), "", LineSettings(), nullptr, &csv);
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(result.result, 0);
    EXPECT_EQ(result.total, -1);
    EXPECT_EQ(ReadBytes(folder.File("S.CSV")), "R1,DEFGHIJ\r\nR2,DEFGHIJ\r\n");

    for (const char *bad : {"colour=red", "count=many", "fault=fire"}) {
        error.clear();
        EXPECT_FALSE(sim::MakeUploadScenario(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    EXPECT_FALSE(sim::MakeDownloadScenario("fault=MAYBE", &error));
    EXPECT_TRUE(sim::MakeDownloadScenario("menu,title=MENU,fault=NAK,at=2,times=all,end=BEL", &error)) << error;
}

}  // namespace

namespace {

// How the record loop ends when the terminal never sends the record whole: a damaged frame is
// answered "BEL" before "CAN"; a handshake word in its place (here the terminal's own "CAN")
// is an exception. The record before it stays stored, the one refused never lands.
TEST(Upload, ReceiveFailuresEndTheLoopWithTheirResultAndWords) {
    const struct {
        const char *title;
        sim::UploadFault fault;
        int32_t result;
        const char *message;
        std::vector<std::string> closing;  // the host's lines after the 19 "NAK"
    } cases[] = {
        {"garbage", sim::UploadFault::Garbage, HTE_FORMAT, "データ受信 : パケットフォーマットエラー", {"BEL", "CAN"}},
        {"bad checksum", sim::UploadFault::BadChecksum, HTE_CRC, "データ受信 : パケットＣＲＣエラー", {"BEL", "CAN"}},
        {"handshake word", sim::UploadFault::Word, HTE_FAIL, "データ受信 : 例外エラー", {"CAN"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        sim::UploadOptions options = Terminal("R@3", {"a", "b", "c"});
        options.fault = c.fault;
        options.faultAt = 2;
        options.faultTimes = -1;
        TempFolder folder;
        SimPort port(sim::UploadScenario(options));
        PostedMessages posted;
        CsvSet csv = CsvSettings(1, 2, 16, 1);
        Upload upload = RunCsvUpload(folder.path(), "", LineSettings(), nullptr, &csv);
        ASSERT_TRUE(port.WaitDone()) << port.Report();
        EXPECT_EQ(upload.result, c.result);
        EXPECT_EQ(upload.count, 1);
        EXPECT_EQ(upload.total, 3);
        EXPECT_EQ(upload.message, KeptBeside(c.message, folder.File("R.partial.CSV")));
        EXPECT_FALSE(posted.Contains("ファイル受信 : 正常終了"));
        std::vector<std::string> expected = {"VOL", "ACK", "ACK"};
        expected.insert(expected.end(), 19, "NAK");
        expected.insert(expected.end(), c.closing.begin(), c.closing.end());
        EXPECT_EQ(FoldRequests(port.HostLines()), expected);
        EXPECT_EQ(ReadBytes(folder.File("R.partial.CSV")), "a\r\n");
    }
}

// A cancel while the next record is awaited: "CAN" at once, no "NAK" or "BEL", and the file
// keeps every record acknowledged before.
TEST(Upload, CancelWhileARecordIsAwaited) {
    sim::UploadOptions options = Terminal("C@3", {"a,1", "b,2", "c,3"});
    options.fault = sim::UploadFault::Silence;
    options.faultAt = 3;
    options.faultTimes = -1;
    TempFolder folder;
    SimPort port(sim::UploadScenario(options));
    PostedMessages posted;
    CsvSet csv = CsvSettings(1, 2, 1, 1);
    TestClock clock(TestClock::Start::Held);
    clock.ReleaseWhen(HostSent(port, "ACK", 3));
    Upload upload;
    {
        CancelLater cancel(1200);
        upload = RunCsvUpload(folder.path(), "", LineSettings(), nullptr, &csv);
    }
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(upload.result, HTE_CANCEL);
    EXPECT_EQ(upload.count, 2);
    EXPECT_EQ(upload.message, KeptBeside("ユーザーによる中断", folder.File("C.partial.CSV")));
    EXPECT_TRUE(posted.Contains("レコード 2 / 3 件 受信済み"));
    EXPECT_EQ(FoldRequests(port.HostLines()), (std::vector<std::string>{"VOL", "ACK", "ACK", "ACK", "CAN"}));
    EXPECT_EQ(ReadBytes(folder.File("C.partial.CSV")), "\"a\",\"1\"\r\n\"b\",\"2\"\r\n");
}

// An overwriting upload replaces the old file only when it ends well. Until then its records go
// into the file beside it ("A.partial.CSV"); an upload that does not end well leaves the old file
// as it was and its acknowledged records there, under a name of their own when an earlier one
// left its records under the first, and the message says where they are.
TEST(Upload, OverwriteReplacesTheOldFileOnlyWhenTheUploadEndsWell) {
    const char kOld[] = "OLD,LINE,1234\r\n";
    const std::vector<std::string> records = {"n,1", "n,2", "n,3"};
    const struct {
        const char *title;
        long silentAt;               // the terminal falls silent at this record (0: never), then a cancel
        const char *earlierPartial;  // already beside the file, from an earlier upload
        const char *partial;         // where the acknowledged records are afterwards, "" for nowhere
        std::string file;            // A.CSV afterwards
    } cases[] = {
        {"ends well", 0, nullptr, "", "n,1\r\nn,2\r\nn,3\r\n"},
        {"cancelled before any record", 1, nullptr, "", kOld},
        {"cancelled after two records", 3, nullptr, "A.partial.CSV", kOld},
        {"an earlier upload's records beside it", 3, "earlier\r\n", "A.partial-2.CSV", kOld},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        TempFolder folder;
        WriteBytes(folder.File("A.CSV"), kOld);
        if (c.earlierPartial) WriteBytes(folder.File("A.partial.CSV"), c.earlierPartial);
        sim::UploadOptions options = Terminal("A@3", records);
        if (c.silentAt > 0) {
            options.fault = sim::UploadFault::Silence;
            options.faultAt = c.silentAt;
            options.faultTimes = -1;
        }
        SimPort port(sim::UploadScenario(options));
        CsvSet csv = CsvSettings(1, 2, 16, 1);
        Upload upload;
        if (c.silentAt == 0) {
            upload = RunCsvUpload(folder.path(), "A.CSV", LineSettings(), nullptr, &csv);
        } else {  // the name's "ACK" and one for each record before the silence
            TestClock clock(TestClock::Start::Held);
            clock.ReleaseWhen(HostSent(port, "ACK", static_cast<int>(c.silentAt)));
            CancelLater cancel(1200);
            upload = RunCsvUpload(folder.path(), "A.CSV", LineSettings(), nullptr, &csv);
        }
        ASSERT_TRUE(port.WaitDone()) << port.Report();
        EXPECT_EQ(upload.result, c.silentAt > 0 ? HTE_CANCEL : 0);
        EXPECT_EQ(ReadBytes(folder.File("A.CSV")), c.file);
        if (c.earlierPartial) {
            EXPECT_EQ(ReadBytes(folder.File("A.partial.CSV")), c.earlierPartial);
        }
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names.size(), 1u + (c.earlierPartial ? 1u : 0u) + (*c.partial ? 1u : 0u));
        if (*c.partial) {
            EXPECT_EQ(ReadBytes(folder.File(c.partial)), "n,1\r\nn,2\r\n");
            EXPECT_EQ(upload.message, KeptBeside("ユーザーによる中断", folder.File(c.partial)));
        }
    }
}

// comset.sendcod 2 asks with "ENQ"; every other value, 0 included, with "VOL".
TEST(Upload, RequestWordFollowsSendcod) {
    const struct {
        int sendcod;
        const char *word;
    } cases[] = {{0, "VOL"}, {1, "VOL"}, {2, "ENQ"}, {3, "VOL"}, {-1, "VOL"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sendcod);
        sim::UploadOptions options = Terminal("Q@1", {"q"});
        options.startWord = c.word;  // the terminal fails on the other word
        TempFolder folder;
        SimPort port(sim::UploadScenario(options));
        CsvSet csv = CsvSettings(1, 2, 16, 1);
        Upload upload = RunCsvUpload(folder.path(), "", LineSettings(1, c.sendcod), nullptr, &csv);
        ASSERT_TRUE(port.WaitDone()) << port.Report();
        EXPECT_EQ(upload.result, 0);
        EXPECT_EQ(port.HostLines().front(), c.word);
    }
}

}  // namespace
