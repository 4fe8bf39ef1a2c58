// The text and menu file store: open modes, line ends, counting, the title row, the menu's
// barcode line and its empty lines, a record that does not fit on the disk.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix_file_calls.h"
#endif

#include "platform/path_rules.h"
#include "store/text_store.h"
#include "support/temp_folder.h"
#include "support/settings_records.h"

using namespace rukht;

namespace {

class TextStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { Put(""); }

    void Put(const std::string &bytes) { rukht::testing::WriteBytes(path_, bytes); }
    std::string Get() { return rukht::testing::ReadBytes(path_); }
    std::vector<std::string> ReadRecords(TextStore *store, const CsvSet *csv) {
        std::vector<std::string> records;
        char record[256];
        while (ReadStoreRecord(store, record, sizeof record, nullptr, csv)) records.push_back(record);
        return records;
    }

    rukht::testing::TempFolder folder_;
    std::string path_ = folder_.File("store.txt");
};

const auto Csv = rukht::testing::CsvSettings;

TEST_F(TextStoreTest, UploadAppendsOrOverwritesWithCrLf) {
    Put("old\r\n");
    CsvSet append = Csv(2, 1, 1, 2), overwrite = Csv(1, 2, 16, 1);
    TextStore store;
    ASSERT_TRUE(TextOpenUpload(&store, path_.c_str(), &append));
    ASSERT_TRUE(TextWriteRecord(&store, "a,b", nullptr, &append));
    EXPECT_EQ(Get(), "old\r\n'a','b'\r\n");  // on disk before the store is closed
    TextClose(&store);
    TextClose(&store);  // harmless twice

    ASSERT_TRUE(TextOpenUpload(&store, path_.c_str(), &overwrite));
    ASSERT_TRUE(TextWriteRecord(&store, "^0x,y*5A", nullptr, &overwrite));
    EXPECT_EQ(rukht::testing::ReadBytes(store.beside), "^0x,y*5A\r\n");  // on disk beside the file
    EXPECT_EQ(TextCloseUpload(&store, true), UploadClose::InPlace);
    EXPECT_EQ(Get(), "^0x,y*5A\r\n");

    ASSERT_TRUE(TextOpenUpload(&store, path_.c_str(), nullptr));  // absent: overwrite, verbatim
    ASSERT_TRUE(TextWriteRecord(&store, "p,'q'", nullptr, nullptr));
    EXPECT_EQ(TextCloseUpload(&store, true), UploadClose::InPlace);
    EXPECT_EQ(Get(), "p,'q'\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 1);
}

TEST(PartialFileName, MarksTheNameBeforeItsExtension) {
    const std::string sep(1, PathSeparator());
    const struct {
        std::string target;
        int attempt;
        std::string partial;
    } cases[] = {
        {"d" + sep + "STOCK.CSV", 1, "d" + sep + "STOCK.partial.CSV"},
        {"d" + sep + "STOCK.CSV", 2, "d" + sep + "STOCK.partial-2.CSV"},
        {"d" + sep + "a.b.csv", 1, "d" + sep + "a.b.partial.csv"},
        {"d" + sep + "LIST", 1, "d" + sep + "LIST.partial"},
        {"d.x" + sep + "LIST", 1, "d.x" + sep + "LIST.partial"},  // a dot of the folder is no extension
        {"d" + sep + ".hidden", 1, "d" + sep + ".hidden.partial"},
        {"NAME.CSV", 3, "NAME.partial-3.CSV"},
    };
    for (const auto &c : cases) {
        char out[64];
        ASSERT_TRUE(PartialFileName(c.target.c_str(), c.attempt, out, sizeof out)) << c.target;
        EXPECT_EQ(out, c.partial);
    }
    char fits[17], small[16];  // "NAME.partial.CSV" is 16 characters
    EXPECT_TRUE(PartialFileName("NAME.CSV", 1, fits, sizeof fits));
    EXPECT_FALSE(PartialFileName("NAME.CSV", 1, small, sizeof small));
}

// An overwrite that does not end well leaves the old file as it was: the records written are
// kept beside it (an earlier upload's kept records are never written over), none at all leave
// no file.
TEST_F(TextStoreTest, AnOverwriteThatEndsEarlyLeavesTheOldFile) {
    Put("old\r\n");
    CsvSet overwrite = Csv(1, 2, 16, 1);
    TextStore store;
    ASSERT_TRUE(TextOpenUpload(&store, path_.c_str(), &overwrite));
    EXPECT_EQ(TextCloseUpload(&store, false), UploadClose::InPlace);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 1);

    const std::string first = folder_.File("store.partial.txt"), second = folder_.File("store.partial-2.txt");
    for (const std::string &kept : {first, second}) {
        ASSERT_TRUE(TextOpenUpload(&store, path_.c_str(), &overwrite));
        EXPECT_EQ(store.beside, kept);
        ASSERT_TRUE(TextWriteRecord(&store, kept == first ? "a" : "b", nullptr, &overwrite));
        EXPECT_EQ(TextCloseUpload(&store, false), UploadClose::KeptBeside);
        EXPECT_EQ(store.beside, kept);  // for the message
    }
    EXPECT_EQ(Get(), "old\r\n");
    EXPECT_EQ(rukht::testing::ReadBytes(first), "a\r\n");
    EXPECT_EQ(rukht::testing::ReadBytes(second), "b\r\n");
}

// The old last line without a line end gets one, with the first record: an append that stores
// nothing leaves the file as it was.
TEST_F(TextStoreTest, AnAppendStartsALineOfItsOwn) {
    Put("OLD,1");
    CsvSet append = Csv(1, 1, 16, 1);
    TextStore store;
    ASSERT_TRUE(TextOpenUpload(&store, path_.c_str(), &append));
    TextClose(&store);
    EXPECT_EQ(Get(), "OLD,1");
    ASSERT_TRUE(TextOpenUpload(&store, path_.c_str(), &append));
    ASSERT_TRUE(TextWriteRecord(&store, "N,2", nullptr, &append));
    ASSERT_TRUE(TextWriteRecord(&store, "N,3", nullptr, &append));
    TextClose(&store);
    EXPECT_EQ(Get(), "OLD,1\r\nN,2\r\nN,3\r\n");
}

TEST_F(TextStoreTest, OpenFailuresAndWriteFailures) {
    TextStore store;
    CsvSet csv = Csv(1, 2, 1, 1);
    const std::string folder = std::filesystem::temp_directory_path().string();
    const std::string missing = folder + "/nonexistent-folder/x.CSV";
    EXPECT_FALSE(TextOpenUpload(&store, missing.c_str(), &csv));
    EXPECT_FALSE(TextOpenUpload(&store, folder.c_str(), &csv));
    int32_t total = 7;
    EXPECT_FALSE(TextOpenDownload(&store, missing.c_str(), &csv, &total));
    char barcode[256];
    EXPECT_FALSE(MenuOpenDownload(&store, missing.c_str(), &total, barcode, 256));
    // A folder opens as a stream on Linux but holds no lines: it is no file to download.
    EXPECT_FALSE(TextOpenDownload(&store, folder.c_str(), &csv, &total));
    EXPECT_FALSE(MenuOpenDownload(&store, folder.c_str(), &total, barcode, 256));
    EXPECT_EQ(store.file, nullptr);
    EXPECT_FALSE(TextWriteRecord(&store, "a", nullptr, &csv));  // nothing open

#if !defined(_WIN32)
    FILE *full = std::fopen("/dev/full", "w");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full";
    std::fclose(full);
    ASSERT_TRUE(TextOpenUpload(&store, "/dev/full", &csv));
    EXPECT_FALSE(TextWriteRecord(&store, "a,b", nullptr, &csv));
    TextClose(&store);
#endif
}

#if !defined(_WIN32)
// Files of this process cannot grow past `bytes` while it lives: a write that crosses the
// limit writes what fits and fails, as on a disk that fills up during the write.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldAction_ = signal(SIGXFSZ, SIG_IGN);  // the failed write is the signal enough
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldAction_);
    }
    bool ok() const { return ok_; }

  private:
    rlimit saved_{};
    void (*oldAction_)(int) = nullptr;
    bool ok_ = false;
};

TEST_F(TextStoreTest, ARecordThatDoesNotFitLeavesTheFileAtItsLastWholeLine) {
    const std::string before = "\"A\",\"1\"\r\n";
    for (int openmode : {1, 2}) {  // append, overwrite
        SCOPED_TRACE(openmode);
        Put(before);
        CsvSet csv = Csv(1, openmode, 1, 1);
        TextStore store;
        ASSERT_TRUE(TextOpenUpload(&store, path_.c_str(), &csv));
        // The file the records go to: an overwrite's is beside the old one until the end.
        const std::string written = openmode == 2 ? std::string(store.beside) : path_;
        if (openmode == 2) {
            ASSERT_TRUE(TextWriteRecord(&store, "A,1", nullptr, &csv));
        }
        {
            FileSizeLimit full(before.size() + 5);  // room for the first bytes of the record
            ASSERT_TRUE(full.ok());
            EXPECT_FALSE(TextWriteRecord(&store, "LONGER,RECORD", nullptr, &csv));
            EXPECT_EQ(rukht::testing::ReadBytes(written), before);
        }
        // Space again: the record sent once more starts a line of its own.
        EXPECT_TRUE(TextWriteRecord(&store, "LONGER,RECORD", nullptr, &csv));
        EXPECT_EQ(TextCloseUpload(&store, true), UploadClose::InPlace);
        EXPECT_EQ(Get(), before + "\"LONGER\",\"RECORD\"\r\n");
    }
}

// An append counts where its records end; when another program appends to the same file
// between two records and the second does not fit, that program's line stays and only the
// record's own part goes. A line of the other program cut short is kept as it is.
TEST_F(TextStoreTest, LinesAnotherProgramAppendedOutliveARecordThatDoesNotFit) {
    struct Case {
        const char *name;
        std::string foreign;  // what the other program appends after the upload's records
        std::string left;     // what the file holds after the record that did not fit
    };
    const std::string ours = "\"A\",\"1\"\r\n\"B\",\"2\"\r\n";
    const Case cases[] = {
        {"nothing", "", ours},
        {"a line", "\"X\",\"9\"\r\n", ours + "\"X\",\"9\"\r\n"},
        {"a long line", std::string(300, 'x') + "\r\n", ours + std::string(300, 'x') + "\r\n"},
        {"a line without its end", "\"X\",\"9\"", ours + "\"X\",\"9\"\"LONG"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Put("");
        CsvSet csv = Csv(1, 1, 1, 1);
        TextStore store;
        ASSERT_TRUE(TextOpenUpload(&store, path_.c_str(), &csv));
        ASSERT_TRUE(TextWriteRecord(&store, "A,1", nullptr, &csv));
        ASSERT_TRUE(TextWriteRecord(&store, "B,2", nullptr, &csv));
        {
            std::ofstream other(path_, std::ios::binary | std::ios::app);
            other << c.foreign;
        }
        {
            FileSizeLimit full(ours.size() + c.foreign.size() + 5);
            ASSERT_TRUE(full.ok());
            EXPECT_FALSE(TextWriteRecord(&store, "LONGER,RECORD", nullptr, &csv));
            EXPECT_EQ(Get(), c.left);
        }
        EXPECT_TRUE(TextWriteRecord(&store, "LONGER,RECORD", nullptr, &csv));
        EXPECT_EQ(TextCloseUpload(&store, true), UploadClose::InPlace);
        const bool cutShort = c.left.back() != '\n';
        EXPECT_EQ(Get(), c.left + (cutShort ? "\r\n" : "") + "\"LONGER\",\"RECORD\"\r\n");
    }
}
#endif  // the file size limit of a process is POSIX's

#if !defined(_WIN32)
// What the file system may do to an overwrite: the file it replaces keeps its permission bits,
// and a link keeps pointing at the rewritten file; a rename that fails at the good end keeps the
// old file and the records beside it; a folder that takes no new file has the file itself
// written, as there is nowhere else for the records.
int g_createErrno = 0, g_renameErrno = 0;
int OpenUnlessCreateFails(const char *path, int flags, mode_t mode) {
    if ((flags & O_CREAT) == 0 || g_createErrno == 0) return PlatformFileCalls().open(path, flags, mode);
    errno = g_createErrno;
    return -1;
}
int RenameUnlessItFails(const char *from, const char *to) {
    if (g_renameErrno == 0) return PlatformFileCalls().rename(from, to);
    errno = g_renameErrno;
    return -1;
}
struct FailingFileCalls {
    const PosixFileCalls calls = {&OpenUnlessCreateFails,      PlatformFileCalls().write,
                                  PlatformFileCalls().reserve, PlatformFileCalls().fsync,
                                  &RenameUnlessItFails,        PlatformFileCalls().renameNoReplace,
                                  PlatformFileCalls().link};
    FailingFileCalls() { SetFileCallsForTesting(&calls); }
    ~FailingFileCalls() {
        SetFileCallsForTesting(nullptr);
        g_createErrno = g_renameErrno = 0;
    }
};

TEST_F(TextStoreTest, AnOverwriteKeepsBitsAndLinksAndCopesWithTheFileSystem) {
    FailingFileCalls failing;
    CsvSet overwrite = Csv(1, 2, 16, 1);
    TextStore store;
    Put("old\r\n");
    chmod(path_.c_str(), 0640);
    const std::string link = folder_.File("link.txt");
    ASSERT_EQ(symlink(path_.c_str(), link.c_str()), 0);
    ASSERT_TRUE(TextOpenUpload(&store, link.c_str(), &overwrite));
    EXPECT_EQ(store.beside, folder_.File("store.partial.txt"));  // beside the file the link names
    ASSERT_TRUE(TextWriteRecord(&store, "new", nullptr, &overwrite));
    EXPECT_EQ(TextCloseUpload(&store, true), UploadClose::InPlace);
    struct stat st {};
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Get(), "new\r\n");

    g_renameErrno = EIO;
    ASSERT_TRUE(TextOpenUpload(&store, path_.c_str(), &overwrite));
    ASSERT_TRUE(TextWriteRecord(&store, "lost?", nullptr, &overwrite));
    EXPECT_EQ(TextCloseUpload(&store, true), UploadClose::NotReplaced);
    EXPECT_EQ(Get(), "new\r\n");
    EXPECT_EQ(rukht::testing::ReadBytes(store.beside), "lost?\r\n");
    g_renameErrno = 0;

    g_createErrno = EACCES;
    ASSERT_TRUE(TextOpenUpload(&store, path_.c_str(), &overwrite));
    EXPECT_STREQ(store.beside, "");
    EXPECT_EQ(Get(), "");  // written in place: the old content went at the open
    ASSERT_TRUE(TextWriteRecord(&store, "here", nullptr, &overwrite));
    EXPECT_EQ(TextCloseUpload(&store, false), UploadClose::InPlace);
    EXPECT_EQ(Get(), "here\r\n");
    g_createErrno = ENOSPC;  // any other reason: no upload, the old file stays
    EXPECT_FALSE(TextOpenUpload(&store, path_.c_str(), &overwrite));
    EXPECT_EQ(Get(), "here\r\n");
}
#endif

TEST_F(TextStoreTest, DownloadCountsAndSkipsTheTitleRow) {
    Put("name,qty\r\nA,1\r\nB,2\nC,3\r\nD,4");
    CsvSet title = Csv(2, 2, 1, 1), plain = Csv(1, 2, 1, 1);
    TextStore store;
    int32_t total = 0;
    ASSERT_TRUE(TextOpenDownload(&store, path_.c_str(), &title, &total));
    EXPECT_EQ(total, 4);
    EXPECT_EQ(ReadRecords(&store, &title), (std::vector<std::string>{"A,1", "B,2", "C,3", "D,4"}));
    TextClose(&store);
    ASSERT_TRUE(TextOpenDownload(&store, path_.c_str(), &plain, &total));
    EXPECT_EQ(total, 5);
    TextClose(&store);

    Put("only title\r\n");
    ASSERT_TRUE(TextOpenDownload(&store, path_.c_str(), &title, &total));
    EXPECT_EQ(total, 0);
    EXPECT_TRUE(ReadRecords(&store, &title).empty());
    TextClose(&store);
    Put("");
    ASSERT_TRUE(TextOpenDownload(&store, path_.c_str(), &title, &total));
    EXPECT_EQ(total, 0);
    TextClose(&store);
}

TEST_F(TextStoreTest, MenuSetsItsLastLineApartEvenAfterEmptyLines) {
    Put("1,Apple\r\n\r\n3,Pear\r\nBARCODE-SET\r\n");
    TextStore store;
    int32_t total = 0;
    char barcode[256];
    ASSERT_TRUE(MenuOpenDownload(&store, path_.c_str(), &total, barcode, sizeof barcode));
    EXPECT_EQ(total, 3);
    EXPECT_STREQ(barcode, "BARCODE-SET");
    // The empty line is a record (the engine skips it); the barcode line never is.
    EXPECT_EQ(ReadRecords(&store, nullptr), (std::vector<std::string>{"1,Apple", "", "3,Pear"}));
    TextClose(&store);

    Put("");
    ASSERT_TRUE(MenuOpenDownload(&store, path_.c_str(), &total, barcode, sizeof barcode));
    EXPECT_EQ(total, -1);
    EXPECT_STREQ(barcode, "");
    EXPECT_TRUE(ReadRecords(&store, nullptr).empty());
    TextClose(&store);

    Put(std::string(300, 'b') + "\r\n");
    ASSERT_TRUE(MenuOpenDownload(&store, path_.c_str(), &total, barcode, 252));
    EXPECT_EQ(total, 0);
    EXPECT_EQ(std::string(barcode), std::string(251, 'b'));
    TextClose(&store);
}

}  // namespace
