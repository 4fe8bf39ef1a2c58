// rukht serve as it runs at a row of cradles: the program with its worker processes on one
// side, several simulated terminals on pseudo-terminals on the other, all at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/access_database.h"
#include "serve_test_fixture.h"
#include "support/serve_fixture.h"
#include "sim/terminal.h"
#include "sim/upload_exchange.h"

namespace rukht::testing {
namespace {

namespace fs = std::filesystem;

TEST_F(Serve, EveryTerminalsUploadsGoIntoFilesOfTheirOwn) {
    const std::string own = dir.Folder("own"), shared = dir.Folder("shared");
    sim::Terminal &a = AddTerminal(), &b = AddTerminal(), &c = AddTerminal();
    WriteJobs("# three cradles, two of them filing into one folder\n" + JobLine(1, a.DevicePath(), own) +
              JobLine(2, b.DevicePath(), shared) + JobLine(3, c.DevicePath(), shared));
    const std::vector<std::string> first = Records("A", 40), second = Records("A2", 7), fromB = Records("B", 30),
                                   fromC = Records("C", 20);
    // b and c announce the same name into the same folder.
    a.Start(FreshUpload(UploadOf("STOCK", first)));
    b.Start(FreshUpload(UploadOf("STOCK", fromB)));
    c.Start(FreshUpload(UploadOf("STOCK", fromC)));
    StartServe();
    for (sim::Terminal *t : {&a, &b, &c}) {
        ASSERT_TRUE(t->WaitDone(30000)) << Explain();
        EXPECT_EQ(t->Failure(), "") << t->transcript().Format();
    }
    // The same terminal again, after its first upload was filed.
    ASSERT_TRUE(WaitJournal("COM1", "OK")) << Explain();
    a.Start(FreshUpload(UploadOf("STOCK", second)));
    ASSERT_TRUE(a.WaitDone(30000));
    EXPECT_EQ(a.Failure(), "") << a.transcript().Format();
    ASSERT_TRUE(WaitJournal("COM1", "OK", 2)) << Explain();
    ASSERT_TRUE(WaitJournal("COM2", "OK") && WaitJournal("COM3", "OK")) << Explain();
    StopServe();

    // Each journal line names a file that holds exactly that upload.
    const struct {
        const char *port;
        std::vector<std::vector<std::string>> uploads;
    } ports[] = {{"COM1", {first, second}}, {"COM2", {fromB}}, {"COM3", {fromC}}};
    for (const auto &port : ports) {
        SCOPED_TRACE(port.port);
        const std::vector<JournalLine> done = JournalOf(journal(), port.port, "OK");
        ASSERT_EQ(done.size(), port.uploads.size()) << Explain();
        for (size_t i = 0; i < done.size(); ++i) {
            EXPECT_EQ(done[i].terminal, "STOCK");
            EXPECT_EQ(done[i].records, std::to_string(port.uploads[i].size()));
            EXPECT_EQ(FileLines(done[i].file), port.uploads[i]) << done[i].file;
            EXPECT_NE(fs::path(done[i].file).filename().string().find("_STOCK"), std::string::npos);
        }
    }
    EXPECT_EQ(FilesIn(own).size(), 2u);
    EXPECT_EQ(FilesIn(shared).size(), 2u);
    for (int port : {1, 2, 3}) EXPECT_FALSE(fs::exists(Staged(port == 1 ? own : shared, port)));
    EXPECT_EQ(ReadJournal(journal()).back().result, "SERVE_STOPPED");
}

TEST_F(Serve, AKilledWorkerIsStartedAgainAndWhatItStoredIsFiledAsPartial) {
    const std::string out = dir.Folder("out");
    sim::Terminal &t = AddTerminal();
    WriteJobs(JobLine(4, t.DevicePath(), out));
    const std::vector<std::string> records = Records("K", 300);
    t.Start(FreshUpload(UploadOf("STOCK", records, 20)));
    StartServe();
    ASSERT_TRUE(WaitUntil([&] { return FileLines(Staged(out, 4)).size() >= 10; })) << Explain();
    const std::vector<JournalLine> started = JournalOf(journal(), "COM4", "WORKER_STARTED");
    ASSERT_EQ(started.size(), 1u);
    ASSERT_EQ(kill(static_cast<pid_t>(Pid(started[0])), SIGKILL), 0);

    // The terminal, still waiting for its answer, hears the next worker ask for a file instead.
    ASSERT_TRUE(t.WaitDone(30000)) << Explain();
    ASSERT_TRUE(WaitJournal("COM4", "INTERRUPTED")) << Explain();
    EXPECT_EQ(Count("COM4", "WORKER_DIED"), 1u);
    EXPECT_EQ(Count("COM4", "WORKER_STARTED"), 2u);
    const JournalLine partial = JournalOf(journal(), "COM4", "INTERRUPTED")[0];
    EXPECT_EQ(partial.terminal, "STOCK");
    EXPECT_NE(partial.file.find("_STOCK.partial.CSV"), std::string::npos) << partial.file;
    // Every record acknowledged is in the file; one more may be, stored before its answer went.
    const std::vector<std::string> kept = FileLines(partial.file);
    const size_t acknowledged = AcknowledgedRecords(t);
    EXPECT_GE(kept.size(), acknowledged);
    EXPECT_LE(kept.size(), acknowledged + 1);
    EXPECT_EQ(kept, Prefix(records, kept.size()));
    EXPECT_EQ(partial.records, std::to_string(kept.size()));

    // The new worker takes the next upload.
    const std::vector<std::string> next = Records("N", 5);
    t.Start(FreshUpload(UploadOf("AFTER", next)));
    ASSERT_TRUE(WaitJournal("COM4", "OK")) << Explain();
    EXPECT_EQ(FileLines(JournalOf(journal(), "COM4", "OK")[0].file), next);
    StopServe();
}

// Both stop requests: SIGTERM (systemctl stop, kill) and SIGINT (Ctrl+C).
class ServeStop : public Serve, public ::testing::WithParamInterface<int> {};

TEST_P(ServeStop, StoppingDuringTransfersKeepsEveryAcknowledgedRecord) {
    const std::string out = dir.Folder("out");
    sim::Terminal &a = AddTerminal(), &b = AddTerminal();
    WriteJobs(JobLine(1, a.DevicePath(), out) + JobLine(2, b.DevicePath(), out));
    const std::vector<std::string> fromA = Records("A", 500), fromB = Records("B", 500);
    a.Start(FreshUpload(UploadOf("AAA", fromA, 10)));
    b.Start(FreshUpload(UploadOf("BBB", fromB, 10)));
    StartServe();
    ASSERT_TRUE(WaitUntil([&] {
        return FileLines(Staged(out, 1)).size() >= 5 && FileLines(Staged(out, 2)).size() >= 5;
    })) << Explain();
    StopServe(GetParam());

    const struct {
        sim::Terminal *terminal;
        const char *port;
        const std::vector<std::string> *records;
    } ports[] = {{&a, "COM1", &fromA}, {&b, "COM2", &fromB}};
    for (const auto &port : ports) {
        SCOPED_TRACE(port.port);
        ASSERT_TRUE(port.terminal->WaitDone(10000));
        EXPECT_EQ(port.terminal->Failure(), "");
        EXPECT_EQ(port.terminal->transcript().HostLines().back(), "CAN");
        const std::vector<JournalLine> cancelled = JournalOf(journal(), port.port, "HTE_CANCEL");
        ASSERT_EQ(cancelled.size(), 1u) << Explain();
        EXPECT_NE(cancelled[0].file.find(".partial.CSV"), std::string::npos);
        const size_t acknowledged = AcknowledgedRecords(*port.terminal);
        EXPECT_GE(acknowledged, 5u);
        EXPECT_LT(acknowledged, port.records->size());
        EXPECT_EQ(FileLines(cancelled[0].file), Prefix(*port.records, acknowledged));
        EXPECT_EQ(cancelled[0].records, std::to_string(acknowledged));
    }
    EXPECT_EQ(FilesIn(out).size(), 2u);
    EXPECT_EQ(ReadJournal(journal()).back().result, "SERVE_STOPPED");
    EXPECT_EQ(ReadJournal(journal()).back().note, "2 workers stopped") << Explain();
}

INSTANTIATE_TEST_SUITE_P(Signals, ServeStop, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

// A worker that keeps dying soon after its start waits twice as long each time before it is
// started again; the journal tells each death and the wait.
TEST_F(Serve, AWorkerThatKeepsDyingIsStartedAgainAfterALongerWaitEachTime) {
    const std::string out = dir.Folder("out");
    sim::Terminal &t = AddTerminal();
    WriteJobs(JobLine(5, t.DevicePath(), out));
    StartServe();
    for (size_t deaths = 1; deaths <= 3; ++deaths) {
        ASSERT_TRUE(WaitJournal("COM5", "WORKER_STARTED", deaths)) << Explain();
        const long pid = Pid(JournalOf(journal(), "COM5", "WORKER_STARTED")[deaths - 1]);
        ASSERT_EQ(kill(static_cast<pid_t>(pid), SIGKILL), 0);
        ASSERT_TRUE(WaitJournal("COM5", "WORKER_DIED", deaths)) << Explain();
    }
    ASSERT_TRUE(WaitJournal("COM5", "WORKER_STARTED", 4)) << Explain();
    const std::vector<JournalLine> died = JournalOf(journal(), "COM5", "WORKER_DIED");
    const char *waits[] = {"started again in 200 ms", "started again in 400 ms", "started again in 800 ms"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NE(died[i].note.find("killed by signal 9"), std::string::npos) << died[i].note;
        EXPECT_NE(died[i].note.find(waits[i]), std::string::npos) << died[i].note;
    }
    // The fourth worker still works.
    const std::vector<std::string> records = Records("D", 3);
    t.Start(FreshUpload(UploadOf("AGAIN", records)));
    ASSERT_TRUE(WaitJournal("COM5", "OK")) << Explain();
    EXPECT_EQ(FileLines(JournalOf(journal(), "COM5", "OK")[0].file), records);
    StopServe(SIGINT);
}

TEST_F(Serve, ABadJobsFileIsRefusedWithItsLineNumbersBeforeAnythingStarts) {
    const std::string out = dir.Folder("out");
    sim::Terminal &t = AddTerminal();
    WriteJobs(JobLine(1, t.DevicePath(), out) + "9 /dev/null up.RHS out\n" +
              JobLine(2, "/dev/null", dir.File("nowhere")));
    std::string output;
    EXPECT_EQ(RunRukht({"serve", "--check", dir.File("jobs")}, &output), 1);
    EXPECT_NE(output.find("jobs:2: port 9 is not a port from 1 to 8"), std::string::npos) << output;
    EXPECT_NE(output.find("jobs:3: folder "), std::string::npos) << output;
    EXPECT_NE(output.find("refused"), std::string::npos) << output;

    EXPECT_EQ(RunRukht({"serve", "--journal", journal(), dir.File("jobs")}, &output), 1);
    EXPECT_NE(output.find("jobs:2: port 9"), std::string::npos) << output;
    EXPECT_NE(output.find("nothing started"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(journal()));

    WriteJobs(JobLine(1, t.DevicePath(), out) + JobLine(2, dir.File("tty-not-plugged"), out));
    EXPECT_EQ(RunRukht({"serve", "--check", dir.File("jobs")}, &output), 0) << output;
    EXPECT_NE(output.find("jobs:2: warning: device "), std::string::npos) << output;
    EXPECT_NE(output.find("2 jobs, ready to serve"), std::string::npos) << output;
    EXPECT_EQ(RunRukht({"serve", "--retry", "0", dir.File("jobs")}, &output), 2);
}

TEST_F(Serve, AReloadStartsNewLinesStopsRemovedOnesAndRefusesABadFile) {
    const std::string out = dir.Folder("out");
    sim::Terminal &a = AddTerminal(), &b = AddTerminal();
    WriteJobs(JobLine(1, a.DevicePath(), out));
    StartServe();
    a.Start(FreshUpload(UploadOf("FIRST", Records("A", 3))));
    ASSERT_TRUE(WaitJournal("COM1", "OK")) << Explain();

    WriteJobs(JobLine(2, b.DevicePath(), out));
    serve->Signal(SIGHUP);
    ASSERT_TRUE(WaitJournal("-", "RELOADED")) << Explain();
    b.Start(FreshUpload(UploadOf("SECOND", Records("B", 3))));
    ASSERT_TRUE(WaitJournal("COM2", "OK")) << Explain();
    const std::string reloaded = JournalOf(journal(), "-", "RELOADED")[0].note;
    EXPECT_NE(reloaded.find("0 jobs kept, 1 stopped, 1 new"), std::string::npos) << reloaded;

    WriteJobs("9 nowhere\n");
    serve->Signal(SIGHUP);
    ASSERT_TRUE(WaitJournal("-", "RELOAD_REFUSED")) << Explain();
    b.Start(FreshUpload(UploadOf("THIRD", Records("C", 3))));
    ASSERT_TRUE(WaitJournal("COM2", "OK", 2)) << Explain();
    StopServe();
    EXPECT_EQ(Count("COM1", "WORKER_DIED"), 0u) << "a retired worker is not a dead one";
    EXPECT_EQ(Count("COM2", "WORKER_STARTED"), 1u);
    EXPECT_EQ(FilesIn(out).size(), 3u);
}

// A settings file is part of its job: changed, the job is restarted on the reload as a
// changed line is.
TEST_F(Serve, AReloadRestartsAJobWhoseSettingsFileChanged) {
    const std::string out = dir.Folder("out");
    sim::Terminal &t = AddTerminal();
    WriteJobs(JobLine(1, t.DevicePath(), out));
    StartServe();
    t.Start(FreshUpload(UploadOf("FIRST", Records("A", 3))));
    ASSERT_TRUE(WaitJournal("COM1", "OK")) << Explain();
    ASSERT_TRUE(t.WaitDone(10000));

    WriteUploadJob(dir.File("up.RHS"), {{"filetype", "64"},
                                        {"xls.xls_type", "1"},
                                        {"xls.spsheet", "1"},
                                        {"xls.startrow", "1"},
                                        {"xls.titlerow", "0"}});
    serve->Signal(SIGHUP);
    ASSERT_TRUE(WaitJournal("-", "RELOADED")) << Explain();
    const std::string reloaded = JournalOf(journal(), "-", "RELOADED")[0].note;
    EXPECT_NE(reloaded.find("0 jobs kept, 1 stopped, 1 new"), std::string::npos) << reloaded;
    // The new worker starts once the one before has ended (its "CAN" is not for the next upload).
    ASSERT_TRUE(WaitJournal("COM1", "WORKER_STARTED", 2)) << Explain();
    t.Start(FreshUpload(UploadOf("SECOND", Records("B", 3))));
    ASSERT_TRUE(WaitJournal("COM1", "OK", 2)) << Explain();
    StopServe();
    const std::vector<JournalLine> done = JournalOf(journal(), "COM1", "OK");
    EXPECT_NE(done[0].file.find("_FIRST.CSV"), std::string::npos) << done[0].file;
    EXPECT_NE(done[1].file.find("_SECOND.XLS"), std::string::npos) << done[1].file;
    EXPECT_EQ(Count("COM1", "WORKER_STARTED"), 2u) << Explain();
}

// The name the terminal announced is kept whole in the journal and the file's name, its control
// characters replaced (a line feed once cut it short).
TEST_F(Serve, ATerminalsNameWithControlCharactersIsKeptWholeWithThemReplaced) {
    const std::string out = dir.Folder("out");
    sim::Terminal &t = AddTerminal();
    WriteJobs(JobLine(1, t.DevicePath(), out));
    StartServe();
    const struct {
        const char *announced, *journaled, *filed;
    } names[] = {
        {"ST\nOCK", "ST OCK", "_ST_OCK.CSV"},
        {"TAB\tBED\x01", "TAB BED ", "_TAB_BED_.CSV"},
    };
    size_t done = 0;
    for (const auto &name : names) {
        SCOPED_TRACE(name.journaled);
        const std::vector<std::string> records = Records("C", 2);
        t.Start(FreshUpload(UploadOf(name.announced, records)));
        ASSERT_TRUE(WaitJournal("COM1", "OK", ++done)) << Explain();
        const JournalLine line = JournalOf(journal(), "COM1", "OK").back();
        EXPECT_EQ(line.terminal, name.journaled);
        EXPECT_NE(line.file.find(name.filed), std::string::npos) << line.file;
        EXPECT_EQ(FileLines(line.file), records);
    }
    StopServe();
}

// A terminal that has nothing to send may keep announcing empty uploads: each is journaled, none
// makes a file, and the worker rests after each as after a failed transfer.
TEST_F(Serve, ATerminalThatRepeatsEmptyUploadsMakesNoFiles) {
    const std::string out = dir.Folder("out");
    sim::Terminal &t = AddTerminal();
    WriteJobs(JobLine(1, t.DevicePath(), out));
    const sim::Scenario empty = sim::UploadScenario(UploadOf("EMPTY", {}));
    t.Start([empty](sim::Line &line) {
        line.Ignore(20);
        for (int n = 0; n < 4 && !line.Stopping(); ++n) empty(line);
    });
    StartServe();
    ASSERT_TRUE(t.WaitDone(30000)) << Explain();
    EXPECT_EQ(t.Failure(), "") << t.transcript().Format();
    ASSERT_TRUE(WaitJournal("COM1", "OK", 4)) << Explain();
    StopServe();
    for (const JournalLine &line : JournalOf(journal(), "COM1", "OK")) {
        EXPECT_EQ(line.records, "0");
        EXPECT_EQ(line.file, "-");
    }
    EXPECT_TRUE(FilesIn(out).empty());
}

// Counts the opens of one file, as they happen (inotify).
class OpenCounter {
  public:
    explicit OpenCounter(const std::string &path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0 && inotify_add_watch(fd_, path.c_str(), IN_OPEN) < 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~OpenCounter() {
        if (fd_ >= 0) close(fd_);
    }
    bool watching() const { return fd_ >= 0; }
    long Count() {
        alignas(inotify_event) char events[4096];
        for (ssize_t n; (n = read(fd_, events, sizeof events)) > 0;)
            for (ssize_t at = 0; at < n;
                 at += sizeof(inotify_event) + reinterpret_cast<inotify_event *>(events + at)->len)
                opens_ += (reinterpret_cast<inotify_event *>(events + at)->mask & IN_OPEN) != 0;
        return opens_;
    }

  private:
    int fd_;
    long opens_ = 0;
};

TEST_F(Serve, AMissingDeviceIsLookedForQuietlyUntilItIsPluggedIn) {
    const std::string out = dir.Folder("out");
    const std::string cradle = dir.File("tty-cradle");
    sim::Terminal &t = AddTerminal();
    WriteJobs(JobLine(1, cradle, out));
    StartServe();
    ASSERT_TRUE(WaitJournal("COM1", "DEVICE_UNAVAILABLE")) << Explain();

    // Something that is no serial device shows up there: it is tried at every retry (each try
    // opens it), and the journal says no more than that the device is there.
    WriteText(cradle, "");
    OpenCounter opens(cradle);
    ASSERT_TRUE(opens.watching());
    ASSERT_TRUE(WaitUntil([&] { return opens.Count() >= 3; })) << Explain();
    EXPECT_EQ(Count("COM1", "DEVICE_UNAVAILABLE"), 1u) << Explain();

    // The cradle's device, in place at once (no moment without a device there).
    fs::create_symlink(t.DevicePath(), cradle + ".new");
    fs::rename(cradle + ".new", cradle);
    const std::vector<std::string> records = Records("P", 4);
    t.Start(FreshUpload(UploadOf("PLUGGED", records)));
    ASSERT_TRUE(WaitJournal("COM1", "OK")) << Explain();
    EXPECT_EQ(Count("COM1", "DEVICE_FOUND"), 1u) << Explain();
    EXPECT_EQ(Count("COM1", "DEVICE_UNAVAILABLE"), 1u) << Explain();
    EXPECT_EQ(FileLines(JournalOf(journal(), "COM1", "OK")[0].file), records);
    StopServe();
}

// A cradle unplugged during a transfer (its device goes away with the line): what the worker
// acknowledged is filed as partial, the journal says once that the device is gone, and the
// terminal plugged in there next is served.
TEST_F(Serve, ADeviceUnpluggedDuringATransferKeepsWhatWasAcknowledged) {
    const std::string out = dir.Folder("out");
    const std::string cradle = dir.File("tty-cradle");
    sim::Terminal &first = AddTerminal();
    fs::create_symlink(first.DevicePath(), cradle);
    WriteJobs(JobLine(1, cradle, out));
    const std::vector<std::string> records = Records("U", 300);
    first.Start(FreshUpload(UploadOf("STOCK", records, 20)));
    StartServe();
    ASSERT_TRUE(WaitUntil([&] { return FileLines(Staged(out, 1)).size() >= 10; })) << Explain();
    fs::remove(cradle);
    first.Stop();  // the line ends with the terminal
    const size_t acknowledged = AcknowledgedRecords(first);
    ASSERT_TRUE(WaitJournal("COM1", "DEVICE_UNAVAILABLE")) << Explain();

    std::vector<JournalLine> transfers;
    for (const JournalLine &line : JournalOf(journal(), "COM1"))
        if (line.terminal == "STOCK") transfers.push_back(line);
    ASSERT_EQ(transfers.size(), 1u) << Explain();
    EXPECT_NE(transfers[0].result, "OK");
    EXPECT_NE(transfers[0].file.find("_STOCK.partial.CSV"), std::string::npos) << Explain();
    // Every record acknowledged is in the file; one more may be, stored before its answer went.
    const std::vector<std::string> kept = FileLines(transfers[0].file);
    EXPECT_GE(kept.size(), acknowledged);
    EXPECT_LE(kept.size(), acknowledged + 1);
    EXPECT_EQ(kept, Prefix(records, kept.size()));
    EXPECT_EQ(transfers[0].records, std::to_string(kept.size()));

    sim::Terminal &next = AddTerminal();
    fs::create_symlink(next.DevicePath(), cradle);
    const std::vector<std::string> more = Records("V", 4);
    next.Start(FreshUpload(UploadOf("AGAIN", more)));
    ASSERT_TRUE(WaitJournal("COM1", "OK")) << Explain();
    EXPECT_EQ(FileLines(JournalOf(journal(), "COM1", "OK")[0].file), more);
    EXPECT_EQ(Count("COM1", "DEVICE_UNAVAILABLE"), 1u) << Explain();
    EXPECT_EQ(Count("COM1", "DEVICE_FOUND"), 1u) << Explain();
    StopServe();
}

// A worker whose serve ended while it was starting (before it could ask to be stopped with its
// parent) stops at once instead of holding its port for ever.
TEST_F(Serve, AWorkerWhoseServeHasAlreadyEndedStopsAtOnce) {
    const std::string out = dir.Folder("out");
    sim::Terminal &t = AddTerminal();
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    ServeProgram worker({"--worker", "--parent", std::to_string(ended), "--journal", journal(), "1", t.DevicePath(),
                         dir.File("up.RHS"), out},
                        dir.File("worker.out"));
    ASSERT_TRUE(worker.started());
    int status = 0;
    EXPECT_TRUE(worker.WaitExit(&status, 30000)) << "the orphaned worker still runs";
    EXPECT_TRUE(ReadJournal(journal()).empty()) << Explain();
    EXPECT_TRUE(t.transcript().HostLines().empty()) << t.transcript().Format();
}

// The other two stores: a database job puts the rows into its table (no file), a workbook job
// files a workbook of its own.
TEST_F(Serve, DatabaseAndWorkbookJobsStoreTheirOwnWay) {
    rukht_test::AccessDatabase db;  // registers the driver for this process and the serve's
    db.Sql("CREATE TABLE t (CODE TEXT, QTY INTEGER);");
    WriteUploadJob(dir.File("db.RHS"), {{"filetype", "32"},
                                        {"foldfile", "1"},
                                        {"filename", db.path()},
                                        {"mdb.mdb_type", "1"},
                                        {"mdb.tablename", "t"}});
    WriteUploadJob(dir.File("book.RHS"), {{"filetype", "64"},
                                          {"xls.xls_type", "1"},
                                          {"xls.spsheet", "1"},
                                          {"xls.startrow", "1"},
                                          {"xls.titlerow", "0"}});
    const std::string out = dir.Folder("out");
    sim::Terminal &a = AddTerminal(), &b = AddTerminal();
    WriteJobs("1 " + a.DevicePath() + " db.RHS " + out + "\n2 " + b.DevicePath() + " book.RHS " + out + "\n");
    a.Start(FreshUpload(UploadOf("STOCK", {"A01,12", "A02,3"})));
    b.Start(FreshUpload(UploadOf("BOOK", {"B01,1", "B02,2", "B03,3"})));
    StartServe();
    ASSERT_TRUE(WaitJournal("COM1", "OK") && WaitJournal("COM2", "OK")) << Explain();
    StopServe();

    const JournalLine rows = JournalOf(journal(), "COM1", "OK")[0];
    EXPECT_EQ(rows.records, "2");
    EXPECT_EQ(rows.file, db.path());
    EXPECT_EQ(db.Sql("SELECT * FROM t;"), "A01|12\nA02|3\n");
    const JournalLine book = JournalOf(journal(), "COM2", "OK")[0];
    EXPECT_EQ(book.records, "3");
    EXPECT_NE(book.file.find("_BOOK.XLS"), std::string::npos) << book.file;
    EXPECT_EQ(ReadText(book.file).substr(0, 4), "\xD0\xCF\x11\xE0");  // a compound file
    EXPECT_EQ(FilesIn(out), std::vector<std::string>{fs::path(book.file).filename().string()});
}

// The rows of a workbook's first sheet, as xlrd (an independent reader) sees them: the cells
// of each row joined by commas, whole numbers without a fraction.
std::vector<std::string> WorkbookRows(const std::string &path, const std::string &scriptPath) {
    const std::string script =
        "import sys, xlrd\n"
        "sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
        "for r in range(sheet.nrows):\n"
        "    cells = [int(v) if isinstance(v, float) and v.is_integer() else v for v in sheet.row_values(r)]\n"
        "    print(','.join(str(v) for v in cells))\n";
    WriteText(scriptPath, script);
    std::string output;
    FILE *pipe = popen(("/usr/bin/python3 '" + scriptPath + "' '" + path + "' 2>&1").c_str(), "r");
    if (pipe == nullptr) return {};
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    pclose(pipe);
    std::vector<std::string> rows;
    std::stringstream in(output);
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
}

// A workbook job stopped during its transfer files a workbook of its own that holds every
// record acknowledged, and only those.
TEST_F(Serve, AWorkbookJobStoppedDuringItsTransferFilesTheAcknowledgedRecords) {
    WriteUploadJob(dir.File("book.RHS"), {{"filetype", "64"},
                                          {"xls.xls_type", "1"},
                                          {"xls.spsheet", "1"},
                                          {"xls.startrow", "1"},
                                          {"xls.titlerow", "0"}});
    const std::string out = dir.Folder("out");
    const std::vector<std::string> records = Records("W", 300);
    JournalLine cancelled;
    size_t acknowledged = 0;
    ASSERT_NO_FATAL_FAILURE(StopOneJobDuringItsTransfer("book.RHS", out, "BOOK", records, &cancelled, &acknowledged));
    EXPECT_NE(cancelled.file.find("_BOOK.partial.XLS"), std::string::npos) << cancelled.file;
    EXPECT_LT(acknowledged, records.size());
    EXPECT_EQ(WorkbookRows(cancelled.file, dir.File("rows.py")), Prefix(records, acknowledged));
    EXPECT_EQ(cancelled.records, std::to_string(acknowledged));
}

// A database job stopped during its transfer: every record acknowledged is a row of its table.
TEST_F(Serve, ADatabaseJobStoppedDuringItsTransferKeepsTheAcknowledgedRows) {
    rukht_test::AccessDatabase db;
    db.Sql("CREATE TABLE t (CODE TEXT, JAN TEXT, QTY INTEGER);");
    WriteUploadJob(dir.File("db.RHS"), {{"filetype", "32"},
                                        {"foldfile", "1"},
                                        {"filename", db.path()},
                                        {"mdb.mdb_type", "1"},
                                        {"mdb.tablename", "t"}});
    const std::string out = dir.Folder("out");
    const std::vector<std::string> records = Records("M", 300);
    JournalLine cancelled;
    size_t acknowledged = 0;
    ASSERT_NO_FATAL_FAILURE(StopOneJobDuringItsTransfer("db.RHS", out, "STOCK", records, &cancelled, &acknowledged));
    EXPECT_EQ(cancelled.file, db.path());
    std::string rows;
    for (std::string record : Prefix(records, acknowledged)) {
        std::replace(record.begin(), record.end(), ',', '|');  // as sqlite3 shows a row
        rows += record + "\n";
    }
    EXPECT_EQ(db.Sql("SELECT * FROM t;"), rows);
    EXPECT_EQ(cancelled.records, std::to_string(acknowledged));
    EXPECT_TRUE(FilesIn(out).empty());
}

// The processors a process may run on, as /proc tells ("0-3,6").
std::string ProcessorsOf(long pid) {
    std::istringstream status(ReadText("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Cpus_allowed_list:", 0) == 0) return line.substr(line.find_first_not_of(" \t", 18));
    return "";
}

// By default the workers run wherever the system puts them (the processors the serve may use);
// --cpus keeps every worker on the processors it names, and a processor the program may not use
// is refused.
TEST_F(Serve, TheWorkersRunWhereverTheSystemPutsThemUnlessToldOtherwise) {
    const std::string out = dir.Folder("out");
    sim::Terminal &a = AddTerminal(), &b = AddTerminal();
    WriteJobs(JobLine(1, a.DevicePath(), out) + JobLine(2, b.DevicePath(), out));
    const std::string ours = ProcessorsOf(getpid());
    StartServe();
    ASSERT_TRUE(WaitJournal("COM1", "WORKER_STARTED") && WaitJournal("COM2", "WORKER_STARTED")) << Explain();
    a.Start(FreshUpload(UploadOf("STOCK", Records("A", 5))));
    ASSERT_TRUE(WaitJournal("COM1", "OK")) << Explain();
    const JournalLine anywhere = JournalOf(journal(), "COM1", "WORKER_STARTED")[0];
    EXPECT_EQ(ProcessorsOf(Pid(anywhere)), ours);
    EXPECT_EQ(anywhere.note.find("on processor"), std::string::npos) << anywhere.note;
    StopServe();

    // Once both have served an upload, they run where they were put.
    const std::vector<int> allowed = AllowedProcessors();
    ASSERT_FALSE(allowed.empty());
    const std::string one = std::to_string(allowed.back());
    serve = std::make_unique<ServeProgram>(
        std::vector<std::string>{"--cpus", one, "--journal", dir.File("one.journal"), dir.File("jobs")},
        dir.File("one.out"));
    const std::string kept = dir.File("one.journal");
    ASSERT_TRUE(WaitUntil([&] {
        return JournalOf(kept, "COM1", "WORKER_STARTED").size() == 1 &&
               JournalOf(kept, "COM2", "WORKER_STARTED").size() == 1;
    }));
    a.Start(FreshUpload(UploadOf("STOCK", Records("A", 5))));
    b.Start(FreshUpload(UploadOf("STOCK", Records("B", 5))));
    ASSERT_TRUE(WaitUntil([&] { return JournalOf(kept, "COM1", "OK").size() == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return JournalOf(kept, "COM2", "OK").size() == 1; }));
    for (const char *port : {"COM1", "COM2"}) {
        const JournalLine started = JournalOf(kept, port, "WORKER_STARTED")[0];
        EXPECT_EQ(ProcessorsOf(Pid(started)), one) << port;
        EXPECT_NE(started.note.find(", on processor " + one), std::string::npos) << started.note;
    }
    StopServe();

    std::string output;
    EXPECT_EQ(RunRukht({"serve", "--cpus", "4096", dir.File("jobs")}, &output), 2);
    EXPECT_NE(output.find("--cpus: processor 4096 is not one this program may run on"), std::string::npos) << output;
}

}  // namespace
}  // namespace rukht::testing
