// The 15 entry points: books of both versions written and read back (by us and by xlrd),
// the format limits, and the failures a caller must see.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "xls_test_support.h"
#include "xlsbook/xlsbook.h"

using namespace xlstest;

namespace {

// Runs each test for both file versions; the parameter is the version number given to
// XlsCreateBook.
class BothVersions : public ::testing::TestWithParam<int> {
  protected:
    // The entry points take no handle and share one open book. Closing it unsaved here keeps a
    // test that stopped at an ASSERT from making the next one fail with XLS_E_ALREADY_OPEN.
    void TearDown() override { XlsCloseBook(0); }
    // Counted from zero: 65536 rows in version 97, 16384 in version 95.
    int LastRow() const { return GetParam() == 97 ? 65535 : 16383; }
    TempDir dir;
};

}  // namespace

TEST_P(BothVersions, WrittenBookReadsBackThroughUsAndXlrd) {
    std::string path = dir.Path("book.xls");
    ASSERT_TRUE(XlsCreateBook(path.c_str(), GetParam(), 3, 0));
    ASSERT_TRUE(XlsSheetNo(0));
    ASSERT_TRUE(XlsPutSheetName("データ"));
    Put(0, 0, "品名");
    Put(1, 0, "12");
    Put(2, 0, "-3.25");
    Put(3, 0, "0123", false);  // text: keeps its leading zero
    Put(4, 0, "1e3");
    Put(5, 0, "12a");               // no number: a text cell
    Put(6, 0, "1234567890123456");  // 16 digits would be rounded: kept as text
    Put(0, 1, "ｶﾅ半角と全角ＡＢＣ");
    ASSERT_TRUE(XlsSheetNo(2));
    // The far corner of the sheet: the last column and the last row the version allows.
    Put(255, LastRow(), "7");
    ASSERT_TRUE(XlsAddSheet(1));
    // The added sheet goes to the end, after 0 to 2, and has to be selected before cells can be
    // put on it.
    ASSERT_TRUE(XlsSheetNo(3));
    ASSERT_TRUE(XlsPutSheetName("追加"));
    Put(0, 0, "x");
    ASSERT_TRUE(XlsCloseBook(1));

    ASSERT_TRUE(XlsReadBook(path.c_str(), 0));
    char name[32];
    std::vector<std::string> names;
    // The first index past the last sheet ends the loop, and the failed call leaves the error
    // number checked below.
    for (int i = 0; XlsGetSheetName(i, name, sizeof name); ++i) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"データ", "Sheet2", "Sheet3", "追加"}));
    EXPECT_EQ(XlsGetErrorNo(), XLS_E_NO_SHEET);
    ASSERT_TRUE(XlsSheetNo(0));
    EXPECT_EQ(Get(0, 0), "品名");
    EXPECT_EQ(Get(1, 0), "12");
    EXPECT_EQ(Get(2, 0), "-3.25");
    EXPECT_EQ(Get(3, 0), "0123");
    EXPECT_EQ(Get(4, 0), "1000");
    EXPECT_EQ(Get(5, 0), "12a");
    EXPECT_EQ(Get(6, 0), "1234567890123456");
    EXPECT_EQ(Get(0, 1), "ｶﾅ半角と全角ＡＢＣ");
    EXPECT_EQ(Get(9, 9), "");
    ASSERT_TRUE(XlsSheetNo(2));
    EXPECT_EQ(Get(255, LastRow()), "7");
    ASSERT_TRUE(XlsCloseBook(0));

    std::string last = std::to_string(LastRow());
    // The probe prints row before column, while Put and Get take column before row: Put(0, 1, ...)
    // appears here as "1,0".
    EXPECT_EQ(Probe("cells " + path),
              (std::vector<std::string>{GetParam() == 97 ? "biff|80" : "biff|50", u8"sheet|データ", u8"0,0|text|品名",
                                        "0,1|number|12.0", "0,2|number|-3.25", "0,3|text|0123", "0,4|number|1000.0",
                                        "0,5|text|12a", "0,6|text|1234567890123456", u8"1,0|text|ｶﾅ半角と全角ＡＢＣ",
                                        "sheet|Sheet2", "sheet|Sheet3", last + ",255|number|7.0", u8"sheet|追加",
                                        "0,0|text|x"}));
}

TEST_P(BothVersions, CallsPastTheFormatLimitsFail) {
    std::string path = dir.Path("limits.xls");
    ASSERT_TRUE(XlsCreateBook(path.c_str(), GetParam(), 2, 0));
    EXPECT_TRUE(XlsMove(POS(255, LastRow(), 0, 0)));
    EXPECT_FALSE(XlsMove(POS(0, LastRow() + 1, 0, 0)));
    EXPECT_EQ(XlsGetErrorNo(), XLS_E_ROW_LIMIT);
    EXPECT_FALSE(XlsMove(POS(256, 0, 0, 0)));
    EXPECT_EQ(XlsGetErrorNo(), XLS_E_COLUMN_LIMIT);
    EXPECT_FALSE(XlsMove(POS(-1, 0, 0, 0)));
    EXPECT_FALSE(XlsMove(POS(0, -1, 0, 0)));

    // The limit is 31 bytes in code page 932, not characters: 15 Japanese characters take 30 bytes
    // and pass, 16 take 32 and fail. "sheet2" clashes with the default name Sheet2, so case does
    // not count. The second byte of "表" equals a backslash, so forbidden characters must be looked
    // for by character, not by byte. "\x81" is a lead byte with nothing after it.
    const struct {
        const char *name;
        int error;
    } names[] = {
        {"1234567890123456789012345678901", 0},
        {"12345678901234567890123456789012", XLS_E_SHEET_NAME_LENGTH},
        {"日本語の名前は十五文字までです", 0},
        {"日本語の名前は十六文字でダメです", XLS_E_SHEET_NAME_LENGTH},
        {"", XLS_E_SHEET_NAME_LENGTH},
        {"a[b", XLS_E_SHEET_NAME_CHARACTER},
        {"a]b", XLS_E_SHEET_NAME_CHARACTER},
        {"a:b", XLS_E_SHEET_NAME_CHARACTER},
        {"a*b", XLS_E_SHEET_NAME_CHARACTER},
        {"a?b", XLS_E_SHEET_NAME_CHARACTER},
        {"a/b", XLS_E_SHEET_NAME_CHARACTER},
        {"a\\b", XLS_E_SHEET_NAME_CHARACTER},
        {"'ab", XLS_E_SHEET_NAME_CHARACTER},
        {"sheet2", XLS_E_SHEET_NAME_DUPLICATE},
        {"表", 0},
        {"\x81", XLS_E_TEXT_CODE},
    };
    ASSERT_TRUE(XlsSheetNo(0));
    for (const auto &c : names) {
        EXPECT_EQ(XlsPutSheetName(c.name) != 0, c.error == 0) << c.name;
        // A call that succeeds sets the error number back to 0, and a refused name leaves the
        // sheet with the last accepted one.
        EXPECT_EQ(XlsGetErrorNo(), c.error) << c.name;
    }
    ASSERT_TRUE(XlsSheetNo(1));
    // Sheet 0 still has this name from the table: the entry after it was refused.
    EXPECT_FALSE(XlsPutSheetName("表"));
    EXPECT_EQ(XlsGetErrorNo(), XLS_E_SHEET_NAME_DUPLICATE);

    // One byte over the limit of 32767 for version 97 or 255 for version 95; pop_back below brings
    // the text to exactly the limit.
    std::string tooLong(GetParam() == 97 ? 32768 : 256, 'x');
    ASSERT_TRUE(XlsMove(POS(0, 0, 0, 0)));
    EXPECT_FALSE(XlsPutStr(tooLong.c_str(), 0));
    EXPECT_EQ(XlsGetErrorNo(), XLS_E_TEXT_LIMIT);
    tooLong.pop_back();
    EXPECT_TRUE(XlsPutStr(tooLong.c_str(), 0));

    // 2 + 254 makes 256 sheets, the most a book may have. After that one more fails, and so does
    // adding none.
    EXPECT_TRUE(XlsAddSheet(254));
    EXPECT_FALSE(XlsAddSheet(1));
    EXPECT_EQ(XlsGetErrorNo(), XLS_E_SHEET_LIMIT);
    EXPECT_FALSE(XlsAddSheet(0));
    ASSERT_TRUE(XlsCloseBook(1));
    ASSERT_TRUE(XlsReadBook(path.c_str(), 0));
    char name[32];
    EXPECT_TRUE(XlsGetSheetName(255, name, sizeof name));
    // Added sheets are named by their position counted from one, so index 255 is Sheet256.
    EXPECT_EQ(std::string(name), "Sheet256");
    ASSERT_TRUE(XlsSheetNo(1));
    EXPECT_EQ(Get(0, 0), tooLong.substr(0, 255));  // the caller's buffer holds 255 bytes
}

INSTANTIATE_TEST_SUITE_P(Xls, BothVersions, ::testing::Values(97, 95));

class EntryPoints : public ::testing::Test {
  protected:
    void TearDown() override { XlsCloseBook(0); }
    TempDir dir;
};

TEST_F(EntryPoints, UnreadableFilesFailWithCodeAndMessage) {
    // Each bad file is refused by all three ways of opening a book, left as it was, and a
    // book to be made from it as a template is not made.
    auto expectRefused = [&](const std::string &path, int code, const std::string &what) {
        const std::string before = ReadFileBytes(path), out = dir.Path("from-template.xls");
        EXPECT_FALSE(XlsReadBook(path.c_str(), 0)) << what;
        EXPECT_EQ(XlsGetErrorNo(), code) << what;
        EXPECT_FALSE(XlsOpenBook(path.c_str(), nullptr, 0)) << what;
        EXPECT_EQ(XlsGetErrorNo(), code) << what;
        EXPECT_FALSE(XlsOpenBook(out.c_str(), path.c_str(), 0)) << what;
        EXPECT_EQ(XlsGetErrorNo(), code) << what;
        // Closing fails when no book is open, so success here would mean that one of the refused
        // calls had left a book behind.
        EXPECT_FALSE(XlsCloseBook(1)) << what;  // nothing was left open
        EXPECT_TRUE(ReadFileBytes(path) == before) << what;
        EXPECT_FALSE(std::filesystem::exists(out)) << what;
    };
    char message[512];
    expectRefused(dir.Path("missing.xls"), XLS_E_NO_FILE, "missing");
    // The close at the end of expectRefused set its own error, so the failing read is repeated to
    // get its message.
    EXPECT_FALSE(XlsReadBook(dir.Path("missing.xls").c_str(), 0));
    ASSERT_TRUE(XlsGetErrorMessage(message, sizeof message));
    // rfind with position 0 tests the beginning only; more text may follow.
    EXPECT_EQ(std::string(message).rfind("ファイルがありません", 0), 0u);
    EXPECT_FALSE(XlsReadBook(dir.Path("").c_str(), 0));  // a folder

    std::string random(30000, '\0');
    // Scattered bytes that are the same on each run.
    for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 2654435761u) >> 13);
    WriteFileBytes(dir.Path("random.xls"), random);
    expectRefused(dir.Path("random.xls"), XLS_E_FORMAT, "random");
    WriteFileBytes(dir.Path("empty.xls"), "");
    expectRefused(dir.Path("empty.xls"), XLS_E_FORMAT, "empty");

    for (int version : {97, 95}) {
        std::string good = dir.Path("good.xls");
        ASSERT_TRUE(XlsCreateBook(good.c_str(), version, 2, 0));
        for (int r = 0; r < 3000; ++r) Put(r % 7, r, "テキスト");
        ASSERT_TRUE(XlsCloseBook(1));
        std::string bytes = ReadFileBytes(good);
        // From the front: a piece of the header, the header alone, a third, half, and all but the
        // last sector.
        for (size_t cut : {size_t(100), size_t(512), bytes.size() / 3, bytes.size() / 2, bytes.size() - 512}) {
            WriteFileBytes(dir.Path("cut.xls"), bytes.substr(0, cut));
            expectRefused(dir.Path("cut.xls"), XLS_E_FORMAT,
                          std::to_string(version) + " cut at " + std::to_string(cut));
        }
        // The uncut file still opens after all the refusals, so it was the cuts that were refused.
        EXPECT_TRUE(XlsReadBook(good.c_str(), 0));
        EXPECT_TRUE(XlsSheetNo(1));
        EXPECT_FALSE(XlsSheetNo(2));  // past the last sheet
        EXPECT_EQ(XlsGetErrorNo(), XLS_E_NO_SHEET);
        EXPECT_FALSE(XlsSheetNo(-1));
        EXPECT_TRUE(XlsCloseBook(0));
    }
}

TEST_F(EntryPoints, CallsOutOfTurnFail) {
    char buffer[8];
    EXPECT_FALSE(XlsCloseBook(1));
    EXPECT_EQ(XlsGetErrorNo(), XLS_E_NOT_OPEN);
    EXPECT_FALSE(XlsSheetNo(0));
    EXPECT_FALSE(XlsGetStr(buffer, sizeof buffer, 0));
    EXPECT_FALSE(XlsCreateBook(dir.Path("a.xls").c_str(), 96, 1, 0));
    EXPECT_EQ(XlsGetErrorNo(), XLS_E_ARGUMENT);
    EXPECT_FALSE(XlsCreateBook(dir.Path("a.xls").c_str(), 97, 0, 0));
    // Both ends of the range from 1 to 256 sheets are tested, one step outside.
    EXPECT_FALSE(XlsCreateBook(dir.Path("a.xls").c_str(), 97, 257, 0));
    EXPECT_EQ(XlsGetErrorNo(), XLS_E_SHEET_LIMIT);
    // A path that cannot be written fails when the book is created, not first when it is saved.
    EXPECT_FALSE(XlsCreateBook(dir.Path("no/such/folder.xls").c_str(), 97, 1, 0));
    EXPECT_EQ(XlsGetErrorNo(), XLS_E_WRITE);

    std::string path = dir.Path("a.xls");
    ASSERT_TRUE(XlsCreateBook(path.c_str(), 97, 1, 0));
    EXPECT_EQ(XlsGetErrorNo(), 0);
    // The check for an open book applies even when the path is the open book's own.
    EXPECT_FALSE(XlsReadBook(path.c_str(), 0));
    EXPECT_EQ(XlsGetErrorNo(), XLS_E_ALREADY_OPEN);
    Put(0, 0, "あいうえ");  // 8 bytes: a 8-byte buffer takes three characters
    // One byte goes to the terminating zero. The seven left hold three two-byte characters, and
    // the fourth is dropped whole instead of being cut in half.
    ASSERT_TRUE(XlsGetStr(buffer, sizeof buffer, 0));
    EXPECT_EQ(std::string(buffer), "あいう");
    EXPECT_FALSE(XlsPutStr(nullptr, 0));
    // 0x82 is a lead byte and lacks its second byte.
    EXPECT_FALSE(XlsPutStr("\x82", 0));
    EXPECT_EQ(XlsGetErrorNo(), XLS_E_TEXT_CODE);
    ASSERT_TRUE(XlsCloseBook(1));

    ASSERT_TRUE(XlsReadBook(path.c_str(), 0));
    EXPECT_FALSE(XlsPutStr("x", 0));
    EXPECT_EQ(XlsGetErrorNo(), XLS_E_READ_ONLY);
    EXPECT_FALSE(XlsAddSheet(1));
    EXPECT_FALSE(XlsPutSheetName("x"));
    EXPECT_TRUE(XlsCloseBook(1));  // nothing to save for a book opened for reading
}

TEST_F(EntryPoints, ASaveThatFailsLeavesTheOldBookWhole) {
    namespace fs = std::filesystem;
    const std::string path = dir.Path("stock.xls"), link = dir.Path("link.xls");
    ASSERT_TRUE(XlsCreateBook(path.c_str(), 97, 1, 0));
    Put(0, 0, "元の表");
    ASSERT_TRUE(XlsCloseBook(1));
    // A mode chosen so that a replacement file with other default permissions would show up below.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    fs::create_symlink(path, link);
    const std::string before = ReadFileBytes(path);

    // A child whose files may not grow past 16 KiB (the disk "full") writes a bigger book
    // over the old one through the link.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write itself fail, so the library gets to report the error.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit holds for the whole process and is never lifted, which is why this part runs
        // in a child.
        rlimit limit{16384, 16384};
        setrlimit(RLIMIT_FSIZE, &limit);
        bool opened = XlsOpenBook(link.c_str(), nullptr, 0);
        for (int r = 0; opened && r < 4000; ++r) Put(r % 5, r, "ずっと長い表の中身");
        bool saved = opened && XlsCloseBook(1);
        // _exit skips the exit handlers and stream buffers copied from the parent, which would
        // otherwise run or be written twice. Code 0 stands for the one right outcome: opened, not
        // saved, XLS_E_WRITE.
        _exit(!opened ? 2 : saved ? 1 : (XlsGetErrorNo() == XLS_E_WRITE ? 0 : 3));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // False if a signal ended the child, in which case there is no exit status to look at.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: not opened, 1: reported saved, 3: wrong code";
    EXPECT_TRUE(ReadFileBytes(path) == before);
    // Only the book and the link may be in the folder, so a partly written temporary file counts
    // as a failure.
    for (const auto &entry : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_TRUE(entry.path() == path || entry.path() == link) << "left behind: " << entry.path();

    // A save that succeeds replaces the book behind the link and keeps its permission bits.
    ASSERT_TRUE(XlsOpenBook(link.c_str(), nullptr, 0));
    Put(1, 0, "追加");
    ASSERT_TRUE(XlsCloseBook(1));
    // Renaming a new file onto the link's own path would turn the link into a plain file and leave
    // the real book old.
    EXPECT_TRUE(fs::is_symlink(link));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_TRUE(XlsReadBook(path.c_str(), 0));
    EXPECT_EQ(Get(0, 0), "元の表");
    EXPECT_EQ(Get(1, 0), "追加");
    ASSERT_TRUE(XlsCloseBook(0));

    // A book that may not be written is not replaced by a new one either.
    if (geteuid() != 0) {
        // Root may write regardless of the permission bits, so this is tested for other users
        // only. Replacing a file by rename needs write permission on the folder, not on the file,
        // so the file's own bits have to be respected separately.
        ASSERT_EQ(chmod(path.c_str(), 0440), 0);
        const std::string kept = ReadFileBytes(path);
        EXPECT_FALSE(XlsCreateBook(path.c_str(), 97, 1, 0));
        EXPECT_EQ(XlsGetErrorNo(), XLS_E_WRITE);
        EXPECT_TRUE(ReadFileBytes(path) == kept);
    }
}
