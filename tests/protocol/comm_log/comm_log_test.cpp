// The communication log: where it is opened, what each line looks like on disk (CR LF, the
// padded record number, the date and time fields), and that it appends and flushes.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <unistd.h>

#include "RukHTCom.h"
#include "protocol/comm_log.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using rukht::LogDirection;
using rukht::WriteLogLine;

namespace {

std::string ReadAll(const fs::path &path) { return rukht::testing::ReadBytes(path.string()); }

int OpenDescriptors() {
    int n = 0;
    for (auto &entry : fs::directory_iterator("/proc/self/fd")) (void)entry, ++n;
    return n;
}

class CommLog : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps apart the same test run at once from several build trees.
        folder_ = fs::temp_directory_path() / ("rukht_log_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        RukHTDataLogEnd();
        fs::remove_all(folder_);
    }
    // Joined as bytes: the name stays code page 932 whatever the standard library takes a
    // narrow path's bytes for.
    std::string PathOf(const char *name) const {
        return folder_.string() + static_cast<char>(fs::path::preferred_separator) + name;
    }
    fs::path folder_;
};

TEST_F(CommLog, LinesHaveTheExactFormatAndEndWithCrLf) {
    std::string path = PathOf("log.txt");
    ASSERT_NE(RukHTDataLogStart(path.c_str()), 0);
    WriteLogLine(LogDirection::Up, "FNAME", "DATA.DAT,2");
    WriteLogLine(LogDirection::Up, 1, "A001,12");
    WriteLogLine(LogDirection::Down, 12345, "B");
    WriteLogLine(LogDirection::Down, "BCSET", "*BC*1");
    EXPECT_EQ(RukHTDataLogEnd(), 0);

    const std::string stamp = R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d)";
    std::regex expected("\\( UP \\) " + stamp +
                        " \\[FNAME\\] DATA\\.DAT,2\r\n"
                        "\\( UP \\) " +
                        stamp +
                        " \\[    1\\] A001,12\r\n"
                        "\\(DOWN\\) " +
                        stamp +
                        " \\[12345\\] B\r\n"
                        "\\(DOWN\\) " +
                        stamp + " \\[BCSET\\] \\*BC\\*1\r\n");
    std::string text = ReadAll(path);
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(CommLog, DateAndTimeAreTheLocalClock) {
    std::string path = PathOf("clock.txt");
    ASSERT_NE(RukHTDataLogStart(path.c_str()), 0);
    std::time_t before = std::time(nullptr);
    WriteLogLine(LogDirection::Up, 1, "x");
    std::time_t after = std::time(nullptr);
    RukHTDataLogEnd();
    std::string stamp = ReadAll(path).substr(7, 17);
    char at[2][32];
    std::strftime(at[0], sizeof at[0], "%m/%d/%y %H:%M:%S", std::localtime(&before));
    std::strftime(at[1], sizeof at[1], "%m/%d/%y %H:%M:%S", std::localtime(&after));
    EXPECT_TRUE(stamp == at[0] || stamp == at[1]) << stamp;
}

TEST_F(CommLog, AppendsToExistingContentAndFlushesEveryLine) {
    std::string path = PathOf("old.txt");
    {
        std::ofstream old(path, std::ios::binary);
        old << "earlier\r\n";
    }
    ASSERT_NE(RukHTDataLogStart(path.c_str()), 0);
    WriteLogLine(LogDirection::Up, 1, "first");
    std::string text = ReadAll(path);  // still open: the line must already be on disk
    EXPECT_EQ(text.rfind("earlier\r\n", 0), 0u);
    EXPECT_NE(text.find("] first\r\n"), std::string::npos);
}

TEST_F(CommLog, StartingAgainClosesThePreviousLog) {
    std::string first = PathOf("first.txt"), second = PathOf("second.txt");
    int before = OpenDescriptors();
    ASSERT_NE(RukHTDataLogStart(first.c_str()), 0);
    ASSERT_NE(RukHTDataLogStart(second.c_str()), 0);
    EXPECT_EQ(OpenDescriptors(), before + 1);
    WriteLogLine(LogDirection::Down, 1, "only here");
    RukHTDataLogEnd();
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(ReadAll(first), "");
    EXPECT_NE(ReadAll(second).find("only here"), std::string::npos);
}

TEST_F(CommLog, NoLogMeansNothingWrittenAndEndReturnsZero) {
    EXPECT_EQ(RukHTDataLogEnd(), 0);
    WriteLogLine(LogDirection::Up, 1, "nowhere");  // must not crash
    EXPECT_EQ(RukHTDataLogEnd(), 0);
}

TEST_F(CommLog, UnopenableFileLeavesTheLogClosed) {
    std::string path = PathOf("missing/sub/log.txt");
    ASSERT_NE(RukHTDataLogStart(PathOf("open.txt").c_str()), 0);
    EXPECT_EQ(RukHTDataLogStart(path.c_str()), 0);
    WriteLogLine(LogDirection::Up, 1, "lost");
    EXPECT_EQ(ReadAll(PathOf("open.txt")), "");  // the earlier log was closed, not written
    EXPECT_EQ(RukHTDataLogEnd(), 0);
}

// A relative path is taken as it stands: from the current folder, not from the program's.
TEST_F(CommLog, RelativePathIsFromTheCurrentFolder) {
    const fs::path before = fs::current_path();
    fs::current_path(folder_);
    const int32_t opened = RukHTDataLogStart("relative.txt");
    WriteLogLine(LogDirection::Up, 1, "here");
    RukHTDataLogEnd();
    fs::current_path(before);
    ASSERT_NE(opened, 0);
    EXPECT_NE(ReadAll(folder_ / "relative.txt").find("] here\r\n"), std::string::npos);
}

TEST_F(CommLog, JapaneseFileNameIsConvertedAtTheEdge) {
    std::string path = PathOf("通信ログ.txt");  // code page 932 bytes in this program
    ASSERT_NE(RukHTDataLogStart(path.c_str()), 0);
    WriteLogLine(LogDirection::Up, 1, "x");
    RukHTDataLogEnd();
    EXPECT_TRUE(fs::exists(folder_ / fs::u8path(u8"通信ログ.txt")));
}

}  // namespace
