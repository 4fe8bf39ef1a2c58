// Placing a file without replacing one, by each of the ways the placement takes (the rename
// that refuses a taken name; where the file system has none, a hard link; where it has neither,
// no placement): a free name gets the file, a taken one (also one that appears just before the
// call, or a link that leads nowhere) keeps what it holds and the file stays where it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/os_error.h"
#include "platform/posix_file_calls.h"
#include "support/temp_folder.h"

using rukht::Placement;
using rukht::testing::ReadBytes;
using rukht::testing::TempFolder;
using rukht::testing::WriteBytes;
namespace fs = std::filesystem;

namespace {

// Which of the system's calls a case takes away, and a file that appears at the target just
// before the call that places (another program taking the name between a look and the move).
struct Way {
    const char *name;
    bool noRenameNoReplace;  // EINVAL, as a file system without it answers
    bool noLink;             // EPERM, as one without hard links answers
};
const Way *g_way = nullptr;
std::string g_appears;  // the path that is made just before the call; empty: none

void MakeTheNameAppear(const char *to) {
    if (!g_appears.empty() && g_appears == to) WriteBytes(g_appears, "arrived\n");
}

int RenameNoReplace(const char *from, const char *to) {
    MakeTheNameAppear(to);
    if (g_way->noRenameNoReplace) {
        errno = EINVAL;
        return -1;
    }
    return rukht::PlatformFileCalls().renameNoReplace(from, to);
}

int Link(const char *from, const char *to) {
    MakeTheNameAppear(to);
    if (g_way->noLink) {
        errno = EPERM;
        return -1;
    }
    return rukht::PlatformFileCalls().link(from, to);
}

const rukht::PosixFileCalls kCalls = {rukht::PlatformFileCalls().open,
                                      rukht::PlatformFileCalls().write,
                                      rukht::PlatformFileCalls().reserve,
                                      rukht::PlatformFileCalls().fsync,
                                      rukht::PlatformFileCalls().rename,
                                      &RenameNoReplace,
                                      &Link};

const Way kWays[] = {
    {"the rename that refuses a taken name", false, false},
    {"a hard link where there is no such rename", true, false},
};

class PlaceFile : public ::testing::TestWithParam<Way> {
  protected:
    void SetUp() override {
        g_way = &GetParam();
        g_appears.clear();
        rukht::SetFileCallsForTesting(&kCalls);
    }
    void TearDown() override {
        rukht::SetFileCallsForTesting(nullptr);
        g_way = nullptr;
    }
    static Placement Place(const std::string &from, const std::string &to) {
        return rukht::PlaceFileWithoutReplacing(from.c_str(), to.c_str());
    }
    TempFolder folder;
};

TEST_P(PlaceFile, AFreeNameGetsTheFileAndItsFirstNameGoes) {
    const std::string staged = folder.File("staged"), target = folder.File("STOCK.CSV");
    WriteBytes(staged, "R1\r\n");
    EXPECT_EQ(Place(staged, target), Placement::Placed);
    EXPECT_EQ(ReadBytes(target), "R1\r\n");
    EXPECT_FALSE(fs::exists(staged));
}

TEST_P(PlaceFile, ATakenNameKeepsWhatItHolds) {
    const std::string staged = folder.File("staged");
    const struct {
        const char *what;
        std::string target;
        bool appears;  // the name is free at the start and taken by the time of the call
    } cases[] = {
        {"a file", folder.File("OLD.CSV"), false},
        {"a file that appears just before the call", folder.File("LATE.CSV"), true},
        {"a link that leads nowhere", folder.File("LINK.CSV"), false},
    };
    WriteBytes(folder.File("OLD.CSV"), "old\n");
    ASSERT_EQ(symlink(folder.File("nowhere").c_str(), folder.File("LINK.CSV").c_str()), 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(staged, "R1\r\n");
        if (c.appears) g_appears = c.target;
        EXPECT_EQ(Place(staged, c.target), Placement::Taken);
        EXPECT_EQ(ReadBytes(staged), "R1\r\n");
        g_appears.clear();
    }
    EXPECT_EQ(ReadBytes(folder.File("OLD.CSV")), "old\n");
    EXPECT_EQ(ReadBytes(folder.File("LATE.CSV")), "arrived\n");
    EXPECT_TRUE(fs::is_symlink(folder.File("LINK.CSV")));
    EXPECT_FALSE(fs::exists(folder.File("nowhere")));
}

TEST_P(PlaceFile, AFolderThatIsGoneFailsWithItsReasonAndKeepsTheFile) {
    const std::string staged = folder.File("staged"), target = folder.File("gone") + "/STOCK.CSV";
    WriteBytes(staged, "R1\r\n");
    EXPECT_EQ(Place(staged, target), Placement::Failed);
    EXPECT_EQ(ReadBytes(staged), "R1\r\n");
    char reason[512] = "";
    EXPECT_EQ(rukht::LastOsError(reason, sizeof reason), ENOENT);
    EXPECT_EQ(std::string(reason), target + ": " + std::strerror(ENOENT));
}

INSTANTIATE_TEST_SUITE_P(EveryWay, PlaceFile, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<Way> &info) {
                             return info.param.noRenameNoReplace ? std::string("ByHardLink") : std::string("ByRename");
                         });

// A file system with neither way: nothing is placed, nothing is lost.
TEST(PlaceFileWithNeitherWay, FailsAndLeavesTheFileWhereItWas) {
    TempFolder folder;
    const Way neither{"neither", true, true};
    g_way = &neither;
    rukht::SetFileCallsForTesting(&kCalls);
    const std::string staged = folder.File("staged"), target = folder.File("STOCK.CSV");
    WriteBytes(staged, "R1\r\n");
    EXPECT_EQ(rukht::PlaceFileWithoutReplacing(staged.c_str(), target.c_str()), Placement::Failed);
    rukht::SetFileCallsForTesting(nullptr);
    g_way = nullptr;
    EXPECT_EQ(ReadBytes(staged), "R1\r\n");
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(rukht::LastOsError(nullptr, 0), EPERM);
}

}  // namespace
