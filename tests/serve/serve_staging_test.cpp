// rukht serve's staging folders against what an operator or the machine may do to them: a
// second serve of the same port and folder, a staging folder the worker did not make, a job's
// folder renamed during a transfer, a workbook worker killed, a disk that fills up. Whatever
// happens, every record the terminal saw acknowledged is kept, and every journal line that names
// a file names one that holds the records it counts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "sim/terminal.h"
#include "sim/upload_exchange.h"
#include "serve_test_fixture.h"
#include "support/serve_fixture.h"

namespace rukht::testing {
namespace {

namespace fs = std::filesystem;

constexpr auto npos = std::string::npos;

// A workbook job, as the other tests' "up.RHS" is a CSV job.
void WriteWorkbookJob(const std::string &path) {
    WriteUploadJob(path, {{"filetype", "64"},
                          {"xls.xls_type", "1"},
                          {"xls.spsheet", "1"},
                          {"xls.startrow", "1"},
                          {"xls.titlerow", "0"}});
}

// Every line of a port that names a file names one that holds as many lines as it counts.
void ExpectEveryFiledCountTrue(const std::string &journal, const std::string &port) {
    for (const JournalLine &line : JournalOf(journal, port)) {
        if (line.file == "-" || line.records == "-") continue;
        SCOPED_TRACE(line.result + " " + line.file);
        EXPECT_EQ(std::to_string(FileLines(line.file).size()), line.records);
    }
}

// Two serves of one port and one folder: the same jobs file served twice, or another site's
// serve whose own terminal is on the same port number and files into the same folder.
struct SecondServe {
    const char *name;
    bool ownTerminal;
};
void PrintTo(const SecondServe &second, std::ostream *os) { *os << second.name; }

class ServeTwice : public Serve, public ::testing::WithParamInterface<SecondServe> {};

TEST_P(ServeTwice, TheSecondWorkerOfAStagingFolderIsRefusedAndTouchesNothing) {
    const std::string out = dir.Folder("out"), staging = out + "/.rukht-COM1";
    sim::Terminal &a = AddTerminal();
    WriteJobs(JobLine(1, a.DevicePath(), out));
    const std::vector<std::string> records = Records("A", 150);
    a.Start(FreshUpload(UploadOf("STOCK", records, 20)));
    StartServe();
    ASSERT_TRUE(WaitUntil([&] { return FileLines(Staged(out, 1)).size() >= 10; })) << Explain();
    const std::string note = ReadText(staging + "/announced");
    ASSERT_EQ(note, "STOCK");

    std::string jobs = dir.File("jobs");
    if (GetParam().ownTerminal) {
        sim::Terminal &b = AddTerminal();
        b.Start(FreshUpload(UploadOf("OTHER", Records("B", 20))));
        jobs = dir.File("other-jobs");
        WriteText(jobs, JobLine(1, b.DevicePath(), out));
    }
    std::string output;
    EXPECT_EQ(RunRukht({"serve", "--check", jobs}, &output), 0) << output;
    EXPECT_NE(output.find(":1: warning: the staging folder " + staging + " is in use by a running worker"), npos)
        << output;

    const std::string secondJournal = dir.File("second.journal");
    ServeProgram second({"--retry", "200", "--restart-delay", "60000", "--journal", secondJournal, jobs},
                        dir.File("second.out"));
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(WaitUntil([&] { return !JournalOf(secondJournal, "COM1", "JOB_REFUSED").empty(); }, 15000))
        << ReadText(secondJournal) << second.Output();
    const JournalLine refused = JournalOf(secondJournal, "COM1", "JOB_REFUSED")[0];
    EXPECT_NE(refused.note.find("the staging folder " + staging + " is in use by another worker"), npos)
        << refused.note;
    EXPECT_EQ(ReadText(staging + "/announced"), note);
    second.Signal(SIGTERM);
    int status = -1;
    EXPECT_TRUE(second.WaitExit(&status, 30000));

    ASSERT_TRUE(a.WaitDone(30000)) << Explain();
    EXPECT_EQ(a.Failure(), "");
    ASSERT_TRUE(WaitJournal("COM1", "OK")) << Explain();
    StopServe();
    const JournalLine done = JournalOf(journal(), "COM1", "OK")[0];
    EXPECT_EQ(FileLines(done.file), records);
    EXPECT_EQ(FilesIn(out), std::vector<std::string>{fs::path(done.file).filename().string()});
    for (const JournalLine &line : JournalOf(secondJournal, "COM1"))
        EXPECT_TRUE(line.result == "JOB_REFUSED" || line.result == "WORKER_STARTED" || line.result == "WORKER_DIED")
            << line.result << " " << line.note;
}

INSTANTIATE_TEST_SUITE_P(Serves, ServeTwice,
                         ::testing::Values(SecondServe{"TheSameJobsFile", false},
                                           SecondServe{"AnotherSitesTerminal", true}),
                         [](const ::testing::TestParamInfo<SecondServe> &info) { return info.param.name; });

// What may stand under a staging folder's name that its worker did not make: a symbolic link
// to a folder with someone else's files, a file, a folder of another user.
struct Planted {
    const char *name;
    const char *why;  // a part of the refusal's note
};
void PrintTo(const Planted &planted, std::ostream *os) { *os << planted.name; }

class PlantedStaging : public Serve, public ::testing::WithParamInterface<Planted> {};

TEST_P(PlantedStaging, IsRefusedAndLeftAsItWas) {
    const std::string kind = GetParam().name;
    if (kind == "AFolderOfAnotherUser" && geteuid() != 0) GTEST_SKIP() << "only root can make another user's folder";
    const std::string out = dir.Folder("out"), foreign = dir.Folder("foreign"), staging = out + "/.rukht-COM1";
    const std::vector<std::pair<std::string, std::string>> files = {{"upload.CSV", "FOREIGN,1\r\n"},
                                                                    {"line.log", "someone's log\r\n"},
                                                                    {"announced", "THEIRS"}};
    std::string holds = foreign;
    if (kind == "ALinkToAFolder") {
        fs::create_symlink(foreign, staging);
    } else if (kind == "AFile") {
        WriteText(staging, "not a folder");
    } else {
        fs::create_directory(staging);
        holds = staging;
    }
    for (const auto &file : files) WriteText(holds + "/" + file.first, file.second);
    if (kind == "AFolderOfAnotherUser") {
        for (const auto &file : files) ASSERT_EQ(chown((holds + "/" + file.first).c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown(staging.c_str(), 65534, 65534), 0);
    }
    sim::Terminal &t = AddTerminal();
    WriteJobs(JobLine(1, t.DevicePath(), out));
    StartServe();
    ASSERT_TRUE(WaitUntil([&] { return Count("COM1", "JOB_REFUSED") >= 1; }, 10000)) << Explain();
    const JournalLine refused = JournalOf(journal(), "COM1", "JOB_REFUSED")[0];
    EXPECT_NE(refused.note.find(staging + " " + GetParam().why), npos) << refused.note;
    StopServe();

    EXPECT_TRUE(FilesIn(out).empty());
    for (const auto &file : files) EXPECT_EQ(ReadText(holds + "/" + file.first), file.second) << file.first;
    if (kind == "AFile") {
        EXPECT_EQ(ReadText(staging), "not a folder");
    }
    EXPECT_TRUE(t.transcript().HostLines().empty()) << t.transcript().Format();
}

INSTANTIATE_TEST_SUITE_P(Staging, PlantedStaging,
                         ::testing::Values(Planted{"ALinkToAFolder", "is a symbolic link"},
                                           Planted{"AFile", "is not a folder"},
                                           Planted{"AFolderOfAnotherUser", "belongs to another user"}),
                         [](const ::testing::TestParamInfo<Planted> &info) { return info.param.name; });

// A job's folder renamed during a transfer takes the staging file with it: the journal says
// where the records are not, the worker asks no terminal while the folder is gone and takes
// uploads again once it is back. Renamed back, it brings the staged records, which are filed.
class RenamedFolder : public Serve, public ::testing::WithParamInterface<bool> {};

TEST_P(RenamedFolder, IsJournaledAndTheUploadsGoOnOnceItIsBack) {
    const bool renamedBack = GetParam();
    const std::string out = dir.Folder("out"), moved = dir.File("moved");
    sim::Terminal &t = AddTerminal();
    WriteJobs(JobLine(1, t.DevicePath(), out));
    const std::vector<std::string> records = Records("R", 60);
    t.Start(FreshUpload(UploadOf("STOCK", records, 20)));
    StartServe();
    ASSERT_TRUE(WaitUntil([&] { return FileLines(Staged(out, 1)).size() >= 10; })) << Explain();
    fs::rename(out, moved);
    ASSERT_TRUE(t.WaitDone(30000)) << Explain();
    EXPECT_EQ(t.Failure(), "") << t.transcript().Format();

    ASSERT_TRUE(WaitUntil([&] {
        for (const JournalLine &line : JournalOf(journal(), "COM1"))
            if (line.terminal == "STOCK") return true;
        return false;
    })) << Explain();
    JournalLine transfer;
    for (const JournalLine &line : JournalOf(journal(), "COM1"))
        if (line.terminal == "STOCK") transfer = line;
    EXPECT_EQ(transfer.result, "FILING_FAILED") << Explain();
    EXPECT_EQ(transfer.records, "60");
    EXPECT_EQ(transfer.file, "-");
    EXPECT_NE(transfer.note.find(Staged(out, 1) + " is gone"), npos) << transfer.note;
    EXPECT_EQ(FileLines(Staged(moved, 1)), records);

    // While the folder is gone the terminal is not asked, so it keeps its records.
    const std::vector<std::string> next = Records("N", 5);
    t.Start(FreshUpload(UploadOf("NEXT", next)));
    ASSERT_TRUE(WaitJournal("COM1", "FOLDER_UNAVAILABLE")) << Explain();
    if (renamedBack) fs::rename(moved, out);
    else fs::create_directory(out);
    ASSERT_TRUE(WaitJournal("COM1", "OK")) << Explain();
    ASSERT_TRUE(t.WaitDone(30000));
    EXPECT_EQ(t.Failure(), "") << t.transcript().Format();
    StopServe();
    const std::vector<JournalLine> ok = JournalOf(journal(), "COM1", "OK");
    ASSERT_EQ(ok.size(), 1u) << Explain();
    EXPECT_EQ(FileLines(ok[0].file), next);
    EXPECT_EQ(Count("COM1", "FOLDER_UNAVAILABLE"), 1u) << Explain();
    EXPECT_EQ(Count("COM1", "HTE_FILE"), 0u) << Explain();
    const std::vector<JournalLine> filed = JournalOf(journal(), "COM1", "FILED");
    if (renamedBack) {
        ASSERT_EQ(filed.size(), 1u) << Explain();
        EXPECT_EQ(FileLines(filed[0].file), records);
        EXPECT_EQ(filed[0].records, "60");
    } else {
        EXPECT_TRUE(filed.empty()) << Explain();
        EXPECT_EQ(FileLines(Staged(moved, 1)), records);
    }
    ExpectEveryFiledCountTrue(journal(), "COM1");
}

INSTANTIATE_TEST_SUITE_P(Folder, RenamedFolder, ::testing::Bool(), [](const ::testing::TestParamInfo<bool> &info) {
    return std::string(info.param ? "RenamedBack" : "MadeAnew");
});

// The workbook store holds its rows until the book is saved at the end: a worker killed during
// the transfer leaves no saved book, and the records it acknowledged are filed as a CSV file.
TEST_F(Serve, AKilledWorkbookWorkerKeepsEveryAcknowledgedRecordAsCsv) {
    WriteWorkbookJob(dir.File("book.RHS"));
    const std::string out = dir.Folder("out");
    sim::Terminal &t = AddTerminal();
    WriteJobs("4 " + t.DevicePath() + " book.RHS " + out + "\n");
    const std::vector<std::string> records = Records("W", 300);
    t.Start(FreshUpload(UploadOf("BOOK", records, 20)));
    StartServe();
    ASSERT_TRUE(WaitUntil([&] { return AcknowledgedRecords(t) >= 10; })) << Explain();
    const std::vector<JournalLine> started = JournalOf(journal(), "COM4", "WORKER_STARTED");
    ASSERT_EQ(started.size(), 1u);
    ASSERT_EQ(kill(static_cast<pid_t>(Pid(started[0])), SIGKILL), 0);
    ASSERT_TRUE(t.WaitDone(30000)) << Explain();
    ASSERT_TRUE(WaitJournal("COM4", "INTERRUPTED")) << Explain();
    StopServe();

    const JournalLine partial = JournalOf(journal(), "COM4", "INTERRUPTED")[0];
    EXPECT_EQ(partial.terminal, "BOOK");
    EXPECT_NE(partial.file.find("_BOOK.partial.CSV"), npos) << Explain();
    // Every record acknowledged is in the file; one more may be, received before its answer went.
    const std::vector<std::string> kept = FileLines(partial.file);
    const size_t acknowledged = AcknowledgedRecords(t);
    EXPECT_GE(kept.size(), acknowledged);
    EXPECT_LE(kept.size(), acknowledged + 1);
    EXPECT_EQ(kept, Prefix(records, kept.size()));
    EXPECT_EQ(partial.records, std::to_string(kept.size()));
    EXPECT_EQ(FilesIn(out), std::vector<std::string>{fs::path(partial.file).filename().string()});
}

// A small disk of its own (tmpfs), unmounted with the test.
class SmallDisk {
  public:
    SmallDisk(const std::string &path, const char *size) : path_(path) {
        fs::create_directories(path);
        mounted_ = mount("tmpfs", path.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    // Fills it with `filler` until only `room` bytes are free (none: 0).
    bool FillLeaving(const std::string &filler, uint64_t room) const {
        struct statvfs disk {};
        if (statvfs(path_.c_str(), &disk) != 0) return false;
        const uint64_t free = static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize;
        std::ofstream out(filler, std::ios::binary);
        const std::string block(4096, 'x');
        for (uint64_t n = room; n + block.size() <= free; n += block.size())
            if (!out.write(block.data(), block.size())) break;
        if (room == 0)
            while (out.put('x')) out.flush();
        return true;
    }

  private:
    std::string path_;
    bool mounted_ = false;
};

// A workbook job on a disk that fills up: before the book's save at the end (the records still
// find room in the log, the book none), or during the transfer (the next record finds no room
// even there). Once there is room again every record acknowledged is filed.
struct FullDisk {
    const char *name;
    bool roomForTheLog;
};
void PrintTo(const FullDisk &disk, std::ostream *os) { *os << disk.name; }

class ServeOnAFullDisk : public Serve, public ::testing::WithParamInterface<FullDisk> {};

TEST_P(ServeOnAFullDisk, AWorkbookJobKeepsEveryAcknowledgedRecord) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can mount a small disk";
    const SmallDisk disk(dir.File("disk"), "1m");
    ASSERT_TRUE(disk.mounted());
    WriteWorkbookJob(dir.File("book.RHS"));
    const std::string out = dir.Folder("disk/out"), filler = dir.File("disk/filler");
    sim::Terminal &t = AddTerminal();
    WriteJobs("1 " + t.DevicePath() + " book.RHS " + out + "\n");
    const std::vector<std::string> records = Records("F", 400);
    sim::UploadOptions upload = UploadOf("BOOK", records, GetParam().roomForTheLog ? 0 : 10);
    if (GetParam().roomForTheLog) {
        // The last record comes only after the host has asked again for it (about 5 s).
        upload.fault = sim::UploadFault::Silence;
        upload.faultAt = 400;
    }
    t.Start(FreshUpload(upload));
    StartServe();
    const size_t fillAt = GetParam().roomForTheLog ? 399 : 50;
    ASSERT_TRUE(WaitUntil([&] { return AcknowledgedRecords(t) >= fillAt; })) << Explain();
    // Room for the log's last line and the records written out as CSV (about 10 KB), not for the
    // book (more than 24 KB).
    ASSERT_TRUE(disk.FillLeaving(filler, GetParam().roomForTheLog ? 20480 : 0));
    if (GetParam().roomForTheLog) {
        ASSERT_TRUE(t.WaitDone(30000)) << Explain();
        EXPECT_EQ(t.transcript().HostLines().back(), "CAN") << "the upload ended well without its book";
    } else {
        ASSERT_TRUE(WaitJournal("COM1", "WORKER_DIED")) << Explain();
    }
    const size_t acknowledged = AcknowledgedRecords(t);
    fs::remove(filler);

    JournalLine kept;
    ASSERT_TRUE(WaitUntil([&] {
        for (const JournalLine &line : JournalOf(journal(), "COM1"))
            if (line.file.find("_BOOK.partial.CSV") != npos) kept = line;
        return !kept.file.empty();
    })) << Explain();
    StopServe();
    const std::vector<std::string> lines = FileLines(kept.file);
    EXPECT_GE(lines.size(), acknowledged) << Explain();
    EXPECT_LE(lines.size(), acknowledged + 1);
    EXPECT_EQ(lines, Prefix(records, lines.size()));
    ExpectEveryFiledCountTrue(journal(), "COM1");
    for (const JournalLine &line : JournalOf(journal(), "COM1"))
        EXPECT_EQ(line.file.find(".XLS"), npos) << "no book was saved, none is filed: " << line.file;
}

INSTANTIATE_TEST_SUITE_P(Disk, ServeOnAFullDisk,
                         ::testing::Values(FullDisk{"BeforeTheSave", true}, FullDisk{"DuringTheTransfer", false}),
                         [](const ::testing::TestParamInfo<FullDisk> &info) { return info.param.name; });

}  // namespace
}  // namespace rukht::testing
