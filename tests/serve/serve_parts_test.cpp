// The parts of rukht serve that need no line: reading and checking the jobs file, filing an
// upload without replacing anything, the name part taken from the terminal and its note, the
// journal.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <string>
#include <vector>

#include "serve/serve_filing.h"
#include "serve/serve_jobs.h"
#include "serve/serve_journal.h"
#include "serve/serve_processors.h"
#include "support/serve_fixture.h"

namespace rukht::testing {
namespace {

using cli::JobProblem;
using cli::ServeJob;

// A folder with an upload job, a download job and an output folder, for jobs files to name.
class JobsFile : public ::testing::Test {
  protected:
    // Makes the files that the job lines name. Three of them exist to be refused: down.RHS is
    // readable but no upload job, plain.txt exists but is no device, and null-link leads to a
    // device under a second name.
    void SetUp() override {
        WriteUploadJob(dir.File("up.RHS"));
        WriteText(dir.File("down.RHS"), "VERSION\tRukHTCom V1.00.00\r\ndirect\t2\r\nfiletype\t16\r\n");
        WriteText(dir.File("plain.txt"), "not a device");
        std::filesystem::create_symlink("/dev/null", dir.File("null-link"));
        dir.Folder("out");
        dir.Folder("with space");
    }
    // Each call replaces the jobs file in the test's folder. Relative settings and folder names in
    // the text are expected to resolve from there, which is why the cases can write plain up.RHS
    // and out.
    std::vector<ServeJob> Read(const std::string &text, std::vector<JobProblem> *problems) {
        WriteText(dir.File("jobs"), text);
        return cli::ReadJobs(dir.File("jobs"), problems);
    }
    ServeFolder dir;
};

TEST_F(JobsFile, ReadsPortsWithCommentsQuotesAndPathsFromItsOwnFolder) {
    std::vector<JobProblem> problems;
    const std::vector<ServeJob> jobs = Read(
        "# cradles of the stock room\n"
        "\n"
        "1 /dev/null up.RHS out   # the first one\r\n"
        "  8\t\"/dev/zero\"  \"" +
            dir.File("up.RHS") + "\" \"with space\"\n",
        &problems);
    // The message after << is evaluated only when the expectation fails, that is when problems
    // holds an entry, so problems[0] is not touched on an empty list.
    EXPECT_TRUE(problems.empty()) << problems[0].Format("jobs");
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].line, 3);
    EXPECT_EQ(jobs[0].port, 1);
    EXPECT_EQ(jobs[0].device, "/dev/null");
    EXPECT_EQ(jobs[0].settings, dir.File("up.RHS"));
    EXPECT_EQ(jobs[0].folder, dir.File("out"));
    EXPECT_EQ(jobs[1].line, 4);
    EXPECT_EQ(jobs[1].port, 8);
    EXPECT_EQ(jobs[1].folder, dir.File("with space"));
}

TEST_F(JobsFile, AMissingDeviceIsOnlyAWarning) {
    std::vector<JobProblem> problems;
    // The problem is flagged as a warning, so HasErrors stays false and the job is still returned.
    const std::vector<ServeJob> jobs = Read("2 /dev/rukht-no-such-tty up.RHS out\n", &problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(problems[0].warning);
    EXPECT_EQ(problems[0].line, 1);
    EXPECT_FALSE(cli::HasErrors(problems));
    EXPECT_EQ(jobs.size(), 1u);
}

TEST_F(JobsFile, EveryBadLineIsReportedWithItsNumber) {
    const struct {
        const char *line;
        const char *problem;
    } cases[] = {
        {"9 /dev/null up.RHS out", "port 9 is not a port from 1 to 8"},
        {"COM2 /dev/null up.RHS out", "port COM2 is not a port from 1 to 8"},
        {"1 /dev/zero up.RHS out", "port 1 is already served on line 1"},
        {"2 /dev/null up.RHS out", "is already served on line 1"},
        {"2 /dev/zero up.RHS", "expected PORT DEVICE SETTINGS FOLDER, found 3 fields"},
        {"2 /dev/zero up.RHS out extra", "found 5 fields"},
        {"2 \"/dev/zero up.RHS out", "a quote is not closed"},
        {"2 /dev/zero missing.RHS out", "cannot read the settings file"},
        {"2 /dev/zero down.RHS out", "is no upload job"},
        {"2 /dev/zero up.RHS nowhere", "does not exist"},
        {"2 plain.txt up.RHS out", "is not a serial device"},
        {"2 null-link up.RHS out", "is the same device as /dev/null on line 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<JobProblem> problems;
        Read("1 /dev/null up.RHS out\n# a comment\n" + std::string(c.line) + "\n", &problems);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].line, 3);
        EXPECT_FALSE(problems[0].warning);
        EXPECT_NE(problems[0].text.find(c.problem), std::string::npos) << problems[0].text;
        // Searching backwards from position 0 can match only at the very start, so this tests that
        // the text begins with the file name and line number.
        EXPECT_EQ(problems[0].Format("jobs").rfind("jobs:3: ", 0), 0u);
        EXPECT_TRUE(cli::HasErrors(problems));
    }
    // All of them at once, each on its own line.
    std::vector<JobProblem> problems;
    Read("1 /dev/null up.RHS out\n9 /dev/null up.RHS out\n2 /dev/zero up.RHS\n3 /dev/zero down.RHS out\n", &problems);
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].line, 2);
    EXPECT_EQ(problems[1].line, 3);
    EXPECT_EQ(problems[2].line, 4);
}

TEST_F(JobsFile, AnEmptyOrMissingFileIsRefused) {
    std::vector<JobProblem> problems;
    EXPECT_TRUE(Read("# nothing yet\n\n", &problems).empty());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].text, "no jobs in the file");
    // Emptied so that the count of one below belongs to the second read alone.
    problems.clear();
    cli::ReadJobs(dir.File("no-such-jobs"), &problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 0);
    EXPECT_TRUE(cli::HasErrors(problems));
}

// File names are made from local time: the tests fix the zone.
class Filing : public ::testing::Test {
  protected:
    // tzset makes the C library take up the new TZ. The setting holds for the whole process and
    // stays after the test, so a test that depends on another zone has to set its own.
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        staging = cli::StagingFolder(dir.path(), 3);
        std::filesystem::create_directory(staging);
    }
    // Writes the content under the name that StagingFile gives for this folder and extension.
    // FileUpload must find the file there, and it is gone from there once filed.
    std::string Stage(const std::string &content) {
        const std::string staged = cli::StagingFile(staging, ".CSV");
        WriteText(staged, content);
        return staged;
    }
    static constexpr int64_t kEnd = 1798218902;  // 2026-12-25 17:15:02 UTC
    ServeFolder dir;
    std::string staging;
};

TEST_F(Filing, AnUploadGetsTheNameOfItsEndAndNeverReplacesAFile) {
    WriteText(dir.File("20261225-171502_STOCK.CSV"), "kept\n");
    std::string filed, error;
    // The order matters, as each upload meets the names filed before it. The plain name is taken
    // beforehand, so the first gets -2 and the next -3. Partial uploads count separately: the
    // first needs no number, the second gets -2 ahead of .partial.
    const struct {
        bool partial;
        const char *name;
    } uploads[] = {
        {false, "20261225-171502_STOCK-2.CSV"},
        {false, "20261225-171502_STOCK-3.CSV"},
        {true, "20261225-171502_STOCK.partial.CSV"},
        {true, "20261225-171502_STOCK-2.partial.CSV"},
    };
    for (const auto &upload : uploads) {
        const std::string staged = Stage(std::string(upload.name) + "\n");
        ASSERT_TRUE(cli::FileUpload(staged, dir.path(), "STOCK", ".CSV", kEnd, upload.partial, &filed, &error))
            << error;
        EXPECT_EQ(filed, dir.File(upload.name));
        EXPECT_EQ(ReadText(filed), std::string(upload.name) + "\n");
        EXPECT_FALSE(std::filesystem::exists(staged));
    }
    EXPECT_EQ(ReadText(dir.File("20261225-171502_STOCK.CSV")), "kept\n");
    // The file kept from the start plus the four uploads: had one replaced another, there would be
    // fewer.
    EXPECT_EQ(FilesIn(dir.path()).size(), 5u);
}

// When filing fails, the staged file is the only copy of the upload, so it must stay with its
// content unchanged and the error must say something.
TEST_F(Filing, AFolderThatIsGoneKeepsTheStagedFile) {
    const std::string staged = Stage("R1\n");
    std::string filed, error;
    EXPECT_FALSE(cli::FileUpload(staged, dir.File("gone"), "STOCK", ".CSV", kEnd, false, &filed, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadText(staged), "R1\n");
}

// Separators, wildcards and control characters each become an underscore, and leading dots are
// dropped. So ../../etc/passwd turns into .._.._etc_passwd and then _.._etc_passwd. A name with
// nothing left, such as two dots, becomes Dummy, and 100 characters are cut to 64.
TEST(FileNamePart, TheTerminalsNameNeverLeavesTheFolderOrHidesTheFile) {
    const struct {
        std::string announced;  // code page 932
        std::string part;       // UTF-8
    } cases[] = {
        {"STOCK", "STOCK"},
        {"", "Dummy"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"..", "Dummy"},
        {".hidden", "hidden"},
        {"a\\b:c*d?e", "a_b_c_d_e"},
        {"tab\there\r\n", "tab_here__"},
        {"在庫", u8"在庫"},
        {"ｶﾞｯｺｳ", u8"ｶﾞｯｺｳ"},  // single-byte katakana
        {std::string(100, 'X'), std::string(64, 'X')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.part);
        EXPECT_EQ(cli::FileNamePart(c.announced), c.part);
    }
}

// The name the terminal announced, noted beside the staging file for a worker that comes
// after one that ended during the transfer: it comes back byte for byte.
TEST(AnnouncedName, ComesBackFromItsNoteAsItWasNoted) {
    ServeFolder dir;
    const std::string note = cli::StagingNote(dir.path());
    std::string name = "?";
    EXPECT_FALSE(cli::AnnouncedName(note, &name)) << "no note yet";
    // The same note is rewritten each time, so a shorter name must fully replace a longer one. The
    // empty name follows a longer one and must still return true with an empty result, which tells
    // it apart from having no note.
    for (const std::string announced : {"STOCK", "在庫院", "", "a b\tc"}) {  // 院: 0x89 0x40
        SCOPED_TRACE(announced);
        ASSERT_TRUE(cli::NoteAnnouncedName(note, announced));
        EXPECT_TRUE(cli::AnnouncedName(note, &name));
        EXPECT_EQ(name, announced);
    }
    // The folder does not exist, so the note cannot be written and the call has to report that.
    EXPECT_FALSE(cli::NoteAnnouncedName(dir.File("gone") + "/announced", "STOCK"));
}

TEST(Journal, OneLineOfSevenFieldsPerEntryAndTheColumnsOnce) {
    ServeFolder dir;
    const cli::Journal journal(dir.File("serve.journal"));
    ASSERT_TRUE(journal.Begin());
    // A second Begin on the same journal must not add the column line again; the three lines
    // counted below are one heading and two entries.
    ASSERT_TRUE(journal.Begin());
    cli::JournalEntry entry;
    entry.port = 3;
    // A tab here or a newline in the note would break the one-line, seven-field layout, so both
    // are expected back as spaces.
    entry.terminal = "ST\tOCK";
    entry.records = 1000;
    entry.result = "OK";
    entry.file = "/srv/x.CSV";
    entry.note = "two\nlines";
    ASSERT_TRUE(journal.Append(entry));
    // Port 0, records -1 and empty texts stand for nothing to report, and they are read back as a
    // dash so that no field is empty.
    ASSERT_TRUE(journal.Append(cli::JournalEntry{0, "", -1, "SERVE_STOPPED", "", ""}));
    const std::vector<std::string> lines = FileLines(journal.path());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "# time\tport\tterminal\trecords\tresult\tfile\tnote");
    const std::vector<JournalLine> read = ReadJournal(journal.path());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].port, "COM3");
    EXPECT_EQ(read[0].terminal, "ST OCK");
    EXPECT_EQ(read[0].records, "1000");
    EXPECT_EQ(read[0].file, "/srv/x.CSV");
    EXPECT_EQ(read[0].note, "two lines");
    EXPECT_EQ(read[1].port, "-");
    EXPECT_EQ(read[1].records, "-");
    EXPECT_EQ(read[1].note, "-");
    // The entry carries no time of its own, so only the length of the stamp can be compared, not
    // its value.
    EXPECT_EQ(read[1].time.size(), std::string("2026-12-25T17:15:02+09:00").size());
}

TEST(JournalTime, CarriesTheZoneOffset) {
    // POSIX zone strings give the offset to add to local time to reach UTC, so JST-9 lies nine
    // hours ahead: 17:15:02 UTC becomes 02:15:02 on the next day.
    setenv("TZ", "JST-9", 1);
    tzset();
    EXPECT_EQ(cli::JournalTime(1798218902), "2026-12-26T02:15:02+09:00");
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(cli::JournalTime(1798218902), "2026-12-25T17:15:02+00:00");
}

TEST(ProcessorList, NamesProcessorsTheProgramMayRunOn) {
    // Processor 4 is left out on purpose: the range 2-5 has both ends allowed and must still fail
    // because of the gap.
    const std::vector<int> allowed = {0, 1, 2, 3, 5};
    const struct {
        const char *text;
        bool ok;
        std::vector<int> processors;
        const char *error;  // a part of the reason
    } cases[] = {
        {"2", true, {2}, ""},
        {"3,0", true, {0, 3}, ""},
        {"0-2,5", true, {0, 1, 2, 5}, ""},
        {"1,1-2", true, {1, 2}, ""},
        {"all", true, {}, ""},
        {"4", false, {}, "processor 4 is not one this program may run on (0,1,2,3,5)"},
        {"2-5", false, {}, "processor 4 is not"},
        {"", false, {}, "no list of processors"},
        {"1,", false, {}, "no list of processors"},
        {"3-1", false, {}, "no list of processors"},
        {"-1", false, {}, "no list of processors"},
        {"one", false, {}, "no list of processors"},
        {"99999", false, {}, "no list of processors"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Starts with a value that no case expects, so the case "all", which succeeds with an
        // empty list, shows that old content is cleared. Results also come back sorted and without
        // repeats: 3,0 gives 0,3 and 1,1-2 gives 1,2.
        std::vector<int> processors = {7};
        std::string error;
        EXPECT_EQ(cli::ReadProcessorList(c.text, allowed, &processors, &error), c.ok);
        if (c.ok) {
            EXPECT_EQ(processors, c.processors);
        }
        // The good cases have an empty reason, which is found in any text, so this line tests only
        // the refused ones.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    EXPECT_EQ(cli::ProcessorListText({0, 3, 5}), "0,3,5");
}

}  // namespace
}  // namespace rukht::testing
