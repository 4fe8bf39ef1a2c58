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
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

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
    TextClose(&store);
    EXPECT_EQ(Get(), "^0x,y*5A\r\n");

    ASSERT_TRUE(TextOpenUpload(&store, path_.c_str(), nullptr));  // absent: overwrite, verbatim
    ASSERT_TRUE(TextWriteRecord(&store, "p,'q'", nullptr, nullptr));
    TextClose(&store);
    EXPECT_EQ(Get(), "p,'q'\r\n");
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
        if (openmode == 2) {
            ASSERT_TRUE(TextWriteRecord(&store, "A,1", nullptr, &csv));
        }
        {
            FileSizeLimit full(before.size() + 5);  // room for the first bytes of the record
            ASSERT_TRUE(full.ok());
            EXPECT_FALSE(TextWriteRecord(&store, "LONGER,RECORD", nullptr, &csv));
            EXPECT_EQ(Get(), before);
        }
        // Space again: the record sent once more starts a line of its own.
        EXPECT_TRUE(TextWriteRecord(&store, "LONGER,RECORD", nullptr, &csv));
        TextClose(&store);
        EXPECT_EQ(Get(), before + "\"LONGER\",\"RECORD\"\r\n");
    }
}
#endif  // the file size limit of a process is POSIX's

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
