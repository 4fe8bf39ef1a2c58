// Downloads through RukHTDownloadCsv and RukHTDownloadMenu against the simulated terminal on a
// pseudo-terminal: the exchange byte for byte, the records the terminal stored, and how the
// terminal's refusals end a download.
#include <gtest/gtest.h>

#include <memory>
#include <algorithm>
#include <string>
#include <vector>

#include "RukHTCom.h"
#include "sim/download_exchange.h"
#include "sim/frames.h"
#include "support/serial_faults.h"
#include "support/sim_port.h"
#include "support/test_clock.h"
#include "support/transfer_fixture.h"

using namespace rukht::testing;
namespace sim = rukht::sim;

namespace {

using Lines = std::vector<std::string>;

// What one finished download left behind: the call's return value, and the counts and message that
// the status call gave afterwards. Tests compare this copy, so a later transfer cannot change what
// they check.
struct Download {
    int32_t result = 0, count = 0, total = 0;
    std::string message;
};

// The transfer runs while the argument is evaluated, so the status read here is the one it ended
// with. RukHTStatusGet must return 0, which means that no transfer is still running; the pointer
// that is not wanted is passed as null.
Download Finish(int32_t result) {
    Download download;
    download.result = result;
    char message[1024];
    EXPECT_EQ(RukHTStatusGet(message, nullptr, &download.count, &download.total), 0);
    download.message = message;
    return download;
}

// Expected bytes come from the simulator's own frame builder, so tests compare whole frames
// without spelling out the framing. `command` is the record's digit: '0' for the first record
// sent, '1' for the second.
std::string Frame(char command, const std::string &text) { return sim::BuildFrame(command, text, 1); }

// A terminal that keeps what it stored in `result`.
struct Terminal {
    // Set these before the scenario is built from them. The result sits behind a shared pointer,
    // so the scenario and the test look at the same object even if the options are copied.
    sim::DownloadOptions options;
    Terminal() { options.result = std::make_shared<sim::DownloadResult>(); }
    const sim::DownloadResult &stored() const { return *options.result; }
};

// The last line of a menu file is not a record: it goes out right after the title with "*BC*" in
// front. Of the three lines here two are records, so count and total are both 2. An empty title
// argument goes out as "MENU".
TEST(DownloadMenu, ThreeLinesByteForByte) {
    TempFolder folder;
    WriteBytes(folder.File("M.PDT"), "1,Apple\r\n2,Pear\r\nBC-SETTING\r\n");
    Terminal terminal;
    terminal.options.menu = true;
    SimPort port(sim::DownloadScenario(terminal.options));
    PostedMessages posted;
    ComSet line = LineSettings();
    Download download = Finish(RukHTDownloadMenu("", folder.path().c_str(), "M.PDT", &line));
    // Waiting for the terminal to finish comes before any look at the line, so the bytes and
    // answers compared below are the complete exchange.
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(download.result, 0);
    EXPECT_EQ(download.count, 2);
    EXPECT_EQ(download.total, 2);
    EXPECT_EQ(port.HostBytes(), "MENU\r*BC*BC-SETTING\r" + Frame('0', "1,Apple") + Frame('1', "2,Pear") + "END\r");
    // Five answers: one each for the title, the barcode setting, the two records and "END".
    EXPECT_EQ(port.terminal().transcript().BytesFrom(sim::Side::Terminal), "ACK\rACK\rACK\rACK\rACK\r");
    EXPECT_EQ(download.message, "ファイル送信 : 正常終了");
    EXPECT_TRUE(posted.Contains("レコード 2 / 2 件ダウンロード済み"));
    EXPECT_TRUE(posted.Contains("初期処理中  ....."));
    EXPECT_TRUE(posted.Contains("データダウンロード待ち....."));
}

// The file has four lines: "one", an empty one, "three" and the barcode line "BC".
TEST(DownloadMenu, EmptyLinesAreSkippedAndTheBarcodeLineNeverSent) {
    TempFolder folder;
    WriteBytes(folder.File("M.PDT"), "one\r\n\r\nthree\r\nBC\r\n");
    Terminal terminal;
    terminal.options.menu = true;
    terminal.options.title = "MYMENU";
    SimPort port(sim::DownloadScenario(terminal.options));
    ComSet line = LineSettings();
    Download download = Finish(RukHTDownloadMenu("MYMENU", folder.path().c_str(), "M.PDT", &line));
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(download.result, 0);
    // The total still counts the empty line (3), while the count holds just the records that went
    // out (2). A successful download can therefore end with count below total.
    EXPECT_EQ(download.total, 3);
    EXPECT_EQ(download.count, 2);
    EXPECT_EQ(terminal.stored().records, (Lines{"one", "three"}));
    EXPECT_EQ(terminal.stored().barcodeSetting, "*BC*BC");
}

// The whole path goes in as the file name, with the folder left empty. Without a table the items
// keep the order of the file, and an empty title goes out as "MASTER".
Download CsvDownload(const std::string &path, const CsvSet &csv, const EditTbl *table = nullptr,
                     const char *title = "") {
    ComSet line = LineSettings();
    return Finish(RukHTDownloadCsv(title, "", path.c_str(), &line, table, &csv));
}

// Each case gives one file and the records the terminal must have stored. Whatever separator the
// file uses, items are joined with commas, so a comma inside an item becomes a space: 'a,b',c
// arrives as "a b,c". A doubled quote inside a quoted item becomes one, and quote characters other
// than the chosen kind are ordinary text.
TEST(DownloadCsv, SeparatorsQuotesOrdersAndTitleRow) {
    const struct {
        const char *title;
        const char *file;
        // The first setting is 2 when the file starts with a title row. The third picks the
        // separator: 1 comma, 2 tab, 8 semicolon, and 16 sends the line as it stands, with quotes
        // kept and the item order ignored.
        CsvSet csv;
        // Item numbers in the order they are to be sent: 2, 1 turns 'a,b',c into "c,a b". An empty
        // list means that no table is passed at all.
        std::vector<int16_t> order;
        Lines records;
    } cases[] = {
        {"single quotes", "'a,b',c\r\n'x''y',z\r\n", CsvSettings(1, 2, 1, 2), {}, {"a b,c", "x'y,z"}},
        {"order 2 1", "'a,b',c\r\n", CsvSettings(1, 2, 1, 2), {2, 1, 0}, {"c,a b"}},
        {"quotes at an item's start",
         "'''90s','',x\r\n\"\"\"\"\"\"\r\n",
         CsvSettings(1, 2, 1, 2),
         {},
         {"'90s,,x", "\"\"\"\"\"\""}},
        {"semicolon", "1;2;3\r\n", CsvSettings(1, 2, 8, 1), {}, {"1,2,3"}},
        {"tab, labelled none", "\"p\"\t\"q,r\"\n", CsvSettings(1, 2, 2, 4), {}, {"p,q r"}},
        {"title row", "name,qty\r\nA,1\r\nB,2\r\nC,3\r\n", CsvSettings(2, 2, 1, 1), {}, {"A,1", "B,2", "C,3"}},
        {"no conversion", "'q';\"r\"\r\n", CsvSettings(1, 2, 16, 1), {2, 1, 0}, {"'q';\"r\""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        TempFolder folder;
        WriteBytes(folder.File("IN.CSV"), c.file);
        Terminal terminal;
        terminal.options.title = "MASTER";
        SimPort port(sim::DownloadScenario(terminal.options));
        EditTbl table = ItemOrder(c.order);
        // The table is built for every case, but its address is passed just when the case has an
        // order; otherwise the call gets null.
        Download download = CsvDownload(folder.File("IN.CSV"), c.csv, c.order.empty() ? nullptr : &table);
        ASSERT_TRUE(port.WaitDone()) << port.Report();
        EXPECT_EQ(download.result, 0);
        // The title row is not part of the total: four lines with a title row give 3.
        EXPECT_EQ(download.total, static_cast<int32_t>(c.records.size()));
        EXPECT_EQ(terminal.stored().records, c.records);
        EXPECT_TRUE(terminal.stored().ended);
    }
}

// On a line paced like a wire at 115200 bit/s every frame starts at least 2 ms after the last
// byte the line carried: the terminal's answer to the frame before, or the host's own bytes.
TEST(DownloadCsv, EveryWriteKeepsTheGapOnAPacedLine) {
    TempFolder folder;
    WriteBytes(folder.File("IN.CSV"), "A1,10\r\nA2,20\r\nA3,30\r\nA4,40\r\nA5,50\r\n");
    Terminal terminal;
    terminal.options.title = "MASTER";
    sim::TerminalOptions paced;
    paced.wireBaudRate = 115200;
    SimPort port(sim::DownloadScenario(terminal.options), paced);
    // Records the host's writes, so that the gaps between them can be checked once the download is
    // over.
    SerialFaults faults;
    Download download = CsvDownload(folder.File("IN.CSV"), CsvSettings(1, 2, 1, 1), nullptr);
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    ASSERT_EQ(download.result, 0) << download.message;
    EXPECT_EQ(terminal.stored().records, (Lines{"A1,10", "A2,20", "A3,30", "A4,40", "A5,50"}));
    // Makes sure there are enough writes for the gap check below to mean something; an empty list
    // would have no gap to violate.
    EXPECT_GE(faults.writes().size(), 7u);  // the title, five frames, "END"
    EXPECT_EQ(GapViolation(faults.writes(), 115200), "");
}

// The digit follows the records sent, not the lines of the file: "c" is on the third line but goes
// out with digit 1, straight after "a" with digit 0.
TEST(DownloadCsv, EmptyLineSkippedWithoutBreakingTheDigits) {
    TempFolder folder;
    WriteBytes(folder.File("IN.CSV"), "a\r\n\r\nc\r\n");
    Terminal terminal;
    SimPort port(sim::DownloadScenario(terminal.options));
    Download download = CsvDownload(folder.File("IN.CSV"), CsvSettings(1, 2, 1, 1));
    ASSERT_TRUE(port.WaitDone()) << port.Report();  // the terminal checks every digit
    EXPECT_EQ(download.result, 0);
    EXPECT_EQ(download.total, 3);
    EXPECT_EQ(download.count, 2);
    EXPECT_EQ(port.HostBytes(), "MASTER\r" + Frame('0', "a") + Frame('1', "c") + "END\r");
}

// A record's digit is its number less one, modulo ten: record 11 gives 10 % 10 = 0 and record 12
// gives 1.
TEST(DownloadCsv, TheEleventhRecordGoesOutWithDigitZero) {
    TempFolder folder;
    std::string file;
    for (int n = 1; n <= 12; ++n) file += "L" + std::to_string(n) + "\r\n";
    WriteBytes(folder.File("IN.CSV"), file);
    Terminal terminal;
    SimPort port(sim::DownloadScenario(terminal.options));
    Download download = CsvDownload(folder.File("IN.CSV"), CsvSettings(1, 2, 1, 1));
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(download.result, 0);
    EXPECT_EQ(download.count, 12);
    // Looking for both frames joined together also proves that nothing was sent between them.
    EXPECT_NE(port.HostBytes().find(Frame('0', "L11") + Frame('1', "L12")), std::string::npos);
}

// The refusal hits either the second record or "END". FUL ends the download at the first answer,
// while NAK, BEL and damaged answers have the record sent again, up to twenty sendings in all. A
// refused record ends the download without "END".
TEST(DownloadCsv, TerminalRefusals) {
    const struct {
        const char *title;
        sim::DownloadAnswer fault;
        // How often record 2 gets the faulty answer: -1 is without limit and 0 is not at all, as
        // in the cases about "END". Three BELs and then an acceptance make four sendings.
        long times;
        sim::DownloadAnswer end;
        // The same answer can give a different result by phase: NAK to a record ends with HTR_NAK,
        // but NAK to "END" ends with HTE_FAIL. BEL gives HTR_BEL in both, though the message names
        // the record just for a record.
        int32_t result;
        const char *message;
        int sendingsOfRecord2;
        bool endSent;
    } cases[] = {
        {"FUL", sim::DownloadAnswer::Ful, 1, sim::DownloadAnswer::Ack, HTR_FUL,
         "レコード 2 : ハンドシェイク FUL受信<PDTメモリフル>", 1, false},
        {"NAK twenty times", sim::DownloadAnswer::Nak, -1, sim::DownloadAnswer::Ack, HTR_NAK,
         "レコード 2 : ハンドシェイク NAK受信", 20, false},
        {"BEL twenty times", sim::DownloadAnswer::Bel, -1, sim::DownloadAnswer::Ack, HTR_BEL,
         "レコード 2 : ハンドシェイク BEL受信", 20, false},
        {"BEL then accepted", sim::DownloadAnswer::Bel, 3, sim::DownloadAnswer::Ack, 0, "ファイル送信 : 正常終了", 4,
         true},
        {"BEL for END", sim::DownloadAnswer::Ack, 0, sim::DownloadAnswer::Bel, HTR_BEL, "ハンドシェイク BEL受信", 1,
         true},
        {"damaged answers", sim::DownloadAnswer::Garbage, -1, sim::DownloadAnswer::Ack, HTE_FORMAT,
         "パケットフォーマットエラー", 20, false},
        {"NAK for END", sim::DownloadAnswer::Ack, 0, sim::DownloadAnswer::Nak, HTE_FAIL, "例外エラー", 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        TempFolder folder;
        WriteBytes(folder.File("IN.CSV"), "r1\r\nr2\r\nr3\r\n");
        Terminal terminal;
        terminal.options.fault = c.fault;
        terminal.options.faultAt = 2;
        terminal.options.faultTimes = c.times;
        terminal.options.endAnswer = c.end;
        SimPort port(sim::DownloadScenario(terminal.options));
        Download download = CsvDownload(folder.File("IN.CSV"), CsvSettings(1, 2, 1, 1));
        EXPECT_EQ(download.result, c.result);
        EXPECT_EQ(download.message, c.message);
        port.terminal().Stop();  // the host has finished; a refusing terminal may still wait
        const std::string bytes = port.HostBytes();
        const std::string record2 = Frame('1', "r2");
        int sendings = 0;
        // Counts whole frames, digit included, so a resending under another digit would not be
        // counted and the case would fail.
        for (size_t at = bytes.find(record2); at != std::string::npos; at = bytes.find(record2, at + 1)) ++sendings;
        EXPECT_EQ(sendings, c.sendingsOfRecord2);
        EXPECT_EQ(bytes.find("END\r") != std::string::npos, c.endSent);
    }
}

// The terminal never answers the title, so the cancel has to be noticed inside that wait.
TEST(DownloadCsv, CancelWhileTheTitleIsAwaited) {
    TempFolder folder;
    WriteBytes(folder.File("IN.CSV"), "r1\r\n");
    Terminal terminal;
    terminal.options.titleRefusals = -1;
    terminal.options.titleAnswer = sim::DownloadAnswer::Silence;
    SimPort port(sim::DownloadScenario(terminal.options));
    TestClock clock;
    Download download;
    {
        CancelLater cancel(1200);
        download = CsvDownload(folder.File("IN.CSV"), CsvSettings(1, 2, 1, 1));
    }
    EXPECT_EQ(download.result, HTE_CANCEL);
    EXPECT_EQ(download.message, "ユーザーによる中断");
    // Proves that the test clock really passed over waiting time, so the cancel arrived while the
    // host was waiting.
    EXPECT_GT(clock.Skipped(), 0u);
    port.terminal().Stop();
    // How often the title was repeated before the cancel is left open; what matters is that no
    // record, "END" or other line followed it.
    for (const std::string &line : port.HostLines()) EXPECT_EQ(line, "MASTER");
    // The store was closed: the file can go at once.
    EXPECT_EQ(std::remove(folder.File("IN.CSV").c_str()), 0);
}

// Four calls share one port: a missing CSV file, a missing menu file, a folder given as the file,
// and a menu with an empty name. The check for no host bytes at the end covers them all, so the
// file has to be opened before the title is sent.
TEST(DownloadCsv, AMissingFileSendsNothing) {
    TempFolder folder;
    Terminal terminal;
    SimPort port(sim::DownloadScenario(terminal.options));
    Download download = CsvDownload(folder.File("NONE.CSV"), CsvSettings(1, 2, 1, 1));
    EXPECT_EQ(download.result, HTE_FILE);
    EXPECT_EQ(download.message, "ファイルオープンエラー");
    ComSet line = LineSettings();
    EXPECT_EQ(RukHTDownloadMenu("", folder.path().c_str(), "NONE.PDT", &line), HTE_FILE);
    // A folder is no file either, though it opens as a stream on POSIX.
    EXPECT_EQ(CsvDownload(folder.path(), CsvSettings(1, 2, 1, 1)).result, HTE_FILE);
    EXPECT_EQ(RukHTDownloadMenu("", folder.path().c_str(), "", &line), HTE_FILE);
    port.terminal().Stop();
    EXPECT_EQ(port.HostBytes(), "");
}

// A CR inside a line would end the frame early, and the terminal refuse it: a file with one
// (menus too, their barcode line included) is refused before anything is sent, with the line.
TEST(DownloadCsv, ALineWithACrOfItsOwnIsRefusedBeforeAnythingIsSent) {
    // `line` is the number the message must name, counted from 1 with the title row included:
    // after a title row, the bad third line is reported as 3. A CR in the title row itself does
    // not matter. A file with CRs and no LF is one single line, hence 1.
    const struct {
        const char *title;
        bool menu;
        int withtitle;
        const char *text;
        int line;
    } cases[] = {
        {"inside a record", false, 1, "A,1\r\nB\r2\r\nC,3\r\n", 2},
        {"at the end of the file", false, 1, "A,1\r\nB,2\r", 2},
        {"old Macintosh line ends", false, 1, "A,1\rB,2\rC,3\r", 1},
        {"after a title row, which is never sent", false, 2, "T\rITLE\r\nA,1\r\nB\r2\r\n", 3},
        {"a menu's barcode line", true, 0, "1,Apple\r\n2,Pear\r\nBC\rX\r\n", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        TempFolder folder;
        WriteBytes(folder.File("IN.CSV"), c.text);
        Terminal terminal;
        SimPort port(sim::DownloadScenario(terminal.options));
        ComSet line = LineSettings();
        // The CSV cases use separator 16, which sends lines unconverted, so the CR would reach the
        // frame as it stands in the file.
        const Download download = c.menu ? Finish(RukHTDownloadMenu("", folder.path().c_str(), "IN.CSV", &line))
                                         : CsvDownload(folder.File("IN.CSV"), CsvSettings(c.withtitle, 2, 16, 1));
        port.terminal().Stop();
        EXPECT_EQ(download.result, HTE_FILE);
        EXPECT_EQ(download.message, std::to_string(c.line) + " 行目 : 改行でない CR を含むため送信できません");
        EXPECT_EQ(port.HostBytes(), "");
    }
}

}  // namespace

namespace {

// Numbers in the log count the records sent, not the lines of the file: "y" is on the third line
// but is logged as record 2.
TEST(DownloadMenu, CommunicationLogNotesTitleBarcodeAndRecordsSent) {
    TempFolder folder;
    WriteBytes(folder.File("M.PDT"), "x\r\n\r\ny\r\nBC\r\n");
    const std::string log = folder.File("log.txt");
    ASSERT_NE(RukHTDataLogStart(log.c_str()), 0);
    Terminal terminal;
    terminal.options.menu = true;
    SimPort port(sim::DownloadScenario(terminal.options));
    ComSet line = LineSettings();
    const int32_t result = RukHTDownloadMenu("", folder.path().c_str(), "M.PDT", &line);
    // The log is closed before it is read back, so the text compared below is complete.
    RukHTDataLogEnd();
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(result, 0);
    const std::string text = ReadBytes(log);
    // Four lines are the title, the barcode setting and two records; "END" gets no line of its
    // own.
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;  // no line for the empty one
    EXPECT_EQ(text.substr(0, 6), "(DOWN)");
    EXPECT_NE(text.find("[TITLE] MENU\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[BCSET] *BC*BC\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[    1] x\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[    2] y\r\n"), std::string::npos) << text;
}

}  // namespace

namespace {

// The last line is the barcode setting even when it is the only one, so no records are left: the
// total is 0 and "END" follows the setting directly.
TEST(DownloadMenu, OneLineSendsTitleAndBarcodeSettingOnly) {
    TempFolder folder;
    WriteBytes(folder.File("M.PDT"), "ONLY\r\n");
    Terminal terminal;
    terminal.options.menu = true;
    SimPort port(sim::DownloadScenario(terminal.options));
    ComSet line = LineSettings();
    Download download = Finish(RukHTDownloadMenu("", folder.path().c_str(), "M.PDT", &line));
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(download.result, 0);
    EXPECT_EQ(download.total, 0);
    EXPECT_EQ(port.HostBytes(), "MENU\r*BC*ONLY\rEND\r");
}

}  // namespace

namespace {

// "END" goes out twenty times at most when the terminal keeps refusing it.
TEST(DownloadCsv, EndRefusedTwentyTimes) {
    TempFolder folder;
    WriteBytes(folder.File("IN.CSV"), "r1\r\n");
    Terminal terminal;
    terminal.options.endAnswer = sim::DownloadAnswer::Nak;
    SimPort port(sim::DownloadScenario(terminal.options));
    Download download = CsvDownload(folder.File("IN.CSV"), CsvSettings(1, 2, 1, 1));
    port.terminal().Stop();
    EXPECT_EQ(download.result, HTE_FAIL);
    // The acknowledged record stays counted although the download as a whole failed.
    EXPECT_EQ(download.count, 1);
    const Lines lines = port.HostLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "END"), 20);
    // Nothing follows the twentieth "END", not even a "CAN".
    EXPECT_EQ(lines.back(), "END");
}

// A cancel while the terminal keeps an answer back: the download ends at once, the records
// acknowledged before are counted, and neither the record again nor "END" goes out.
TEST(DownloadCsv, CancelWhileARecordIsAnswered) {
    TempFolder folder;
    WriteBytes(folder.File("IN.CSV"), "r1\r\nr2\r\nr3\r\n");
    Terminal terminal;
    terminal.options.fault = sim::DownloadAnswer::Silence;
    terminal.options.faultAt = 2;
    terminal.options.faultTimes = -1;
    SimPort port(sim::DownloadScenario(terminal.options));
    // The clock is held until r2 is on the line. Otherwise the skipped time could bring the cancel
    // before r2 was sent, and the test would check another phase.
    TestClock clock(TestClock::Start::Held);
    clock.ReleaseWhen([&port] {  // r2 went out, and stays unanswered
        return port.HostBytes().find(Frame('1', "r2")) != std::string::npos;
    });
    PostedMessages posted;
    Download download;
    {
        CancelLater cancel(1200);
        download = CsvDownload(folder.File("IN.CSV"), CsvSettings(1, 2, 1, 1));
    }
    port.terminal().Stop();
    EXPECT_EQ(download.result, HTE_CANCEL);
    // Just r1 was acknowledged; r2 was sent but not answered, so it does not count.
    EXPECT_EQ(download.count, 1);
    EXPECT_EQ(download.total, 3);
    EXPECT_EQ(download.message, "ユーザーによる中断");
    EXPECT_FALSE(posted.Contains("ファイル送信 : 正常終了"));
    // r2 appears once: the cancel ends the wait before the record is sent again.
    EXPECT_EQ(port.HostBytes(), "MASTER\r" + Frame('0', "r1") + Frame('1', "r2"));
    EXPECT_EQ(terminal.stored().records, (Lines{"r1"}));
}

}  // namespace

namespace {

// A terminal that never answers "END": twenty sendings of one read try each, then HTE_TIMEOUT
// with its message (ten seconds on the library's clock).
TEST(DownloadCsv, EndNeverAnsweredTimesOut) {
    TempFolder folder;
    WriteBytes(folder.File("IN.CSV"), "r1\r\n");
    Terminal terminal;
    terminal.options.endAnswer = sim::DownloadAnswer::Silence;
    SimPort port(sim::DownloadScenario(terminal.options));
    // Held until the first "END" is seen, so that time cannot run out while the title or the
    // record is still being answered.
    TestClock clock(TestClock::Start::Held);
    clock.ReleaseWhen(HostSent(port, "END"));
    Download download = CsvDownload(folder.File("IN.CSV"), CsvSettings(1, 2, 1, 1));
    port.terminal().Stop();
    // Silence and refusal both stop after twenty sendings, but silence gives HTE_TIMEOUT where NAK
    // gives HTE_FAIL.
    EXPECT_EQ(download.result, HTE_TIMEOUT);
    EXPECT_EQ(download.message, "タイムアウト");
    EXPECT_EQ(download.count, 1);
    const Lines lines = port.HostLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "END"), 20);
}

}  // namespace

namespace {

// A refused title goes out again, as often as it takes; the records follow its "ACK".
TEST(DownloadCsv, RefusedTitleIsSentAgainUntilAcknowledged) {
    // FUL is in this list too: for a record it ends the download at once, but for the title it is
    // one more reason to send again.
    for (sim::DownloadAnswer answer :
         {sim::DownloadAnswer::Nak, sim::DownloadAnswer::Bel, sim::DownloadAnswer::Ful, sim::DownloadAnswer::Garbage}) {
        TempFolder folder;
        WriteBytes(folder.File("IN.CSV"), "r1\r\n");
        Terminal terminal;
        terminal.options.title = "STOCK";
        // Three refusals and then an "ACK" make four titles on the line, and the first record
        // still starts with digit 0.
        terminal.options.titleRefusals = 3;
        terminal.options.titleAnswer = answer;
        SimPort port(sim::DownloadScenario(terminal.options));
        Download download = CsvDownload(folder.File("IN.CSV"), CsvSettings(1, 2, 1, 1), nullptr, "STOCK");
        ASSERT_TRUE(port.WaitDone()) << port.Report();
        EXPECT_EQ(download.result, 0);
        EXPECT_EQ(port.HostBytes(), "STOCK\rSTOCK\rSTOCK\rSTOCK\r" + Frame('0', "r1") + "END\r");
    }
}

}  // namespace
