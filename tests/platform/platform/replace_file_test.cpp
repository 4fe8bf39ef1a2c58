// Replacing a whole file: a save that cannot write its new copy (no inode for it, no space for
// its bytes) fails and leaves the old file byte for byte; only a folder that refuses new files
// while the file may be written has the file written in place, and then only once the space
// for the new content is reserved; a target name near the name limit still gets its copy.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/posix_file_calls.h"
#include "support/sim_port.h"

using rukht::testing::TempFolder;

namespace {

// Fails the calls a case names, passes everything else on to the system.
struct Faults {
    int createErrno = 0;  // a new file cannot be made
    int writeErrno = 0;   // after writeBudget bytes
    size_t writeBudget = 0;
    int reserveError = 0;
    std::vector<std::string> calls;  // "create", "open", "write", "reserve", in order
};
Faults *g_faults = nullptr;

int FaultyOpen(const char *path, int flags, mode_t mode) {
    const bool create = (flags & O_CREAT) != 0;
    g_faults->calls.push_back(create ? "create" : "open");
    if (create && g_faults->createErrno) {
        errno = g_faults->createErrno;
        return -1;
    }
    return rukht::PlatformFileCalls().open(path, flags, mode);
}

ssize_t FaultyWrite(int fd, const void *data, size_t length) {
    g_faults->calls.push_back("write");
    if (g_faults->writeErrno) {
        if (g_faults->writeBudget == 0) {
            errno = g_faults->writeErrno;
            return -1;
        }
        if (length > g_faults->writeBudget) length = g_faults->writeBudget;
        g_faults->writeBudget -= length;
    }
    return rukht::PlatformFileCalls().write(fd, data, length);
}

int FaultyReserve(int fd, off_t offset, off_t length) {
    g_faults->calls.push_back("reserve");
    if (g_faults->reserveError) return g_faults->reserveError;
    return rukht::PlatformFileCalls().reserve(fd, offset, length);
}

const rukht::PosixFileCalls kFaultyCalls = {&FaultyOpen,
                                            &FaultyWrite,
                                            &FaultyReserve,
                                            rukht::PlatformFileCalls().fsync,
                                            rukht::PlatformFileCalls().rename,
                                            rukht::PlatformFileCalls().renameNoReplace,
                                            rukht::PlatformFileCalls().link};

class ReplaceFile : public ::testing::Test {
  protected:
    void SetUp() override {
        g_faults = &faults_;
        rukht::SetFileCallsForTesting(&kFaultyCalls);
    }
    void TearDown() override {
        rukht::SetFileCallsForTesting(nullptr);
        g_faults = nullptr;
    }

    static void Write(const std::string &path, const std::string &bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(folder_.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }
    static bool Replace(const std::string &path, const std::string &bytes) {
        const rukht::ByteSpan part{bytes.data(), bytes.size()};
        return rukht::ReplaceFileContents(path.c_str(), &part, 1);
    }

    Faults faults_;
    TempFolder folder_;
};

const std::string kOld(6000, 'o');
const std::string kNew = std::string(9000, 'n') + "\r\n";

TEST_F(ReplaceFile, ACopyThatCannotBeWrittenLeavesTheOldFileAsItWas) {
    const struct {
        const char *name;
        int createErrno, writeErrno;
        size_t writeBudget;
    } cases[] = {
        {"no inode for the new copy", ENOSPC, 0, 0},
        {"over the disk quota", EDQUOT, 0, 0},
        {"no space after 4096 bytes", 0, ENOSPC, 4096},
        {"no space at all", 0, ENOSPC, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_.File("SETTING.INI");
        Write(path, kOld);
        faults_ = Faults{};
        faults_.createErrno = c.createErrno;
        faults_.writeErrno = c.writeErrno;
        faults_.writeBudget = c.writeBudget;
        EXPECT_FALSE(Replace(path, kNew));
        EXPECT_EQ(Read(path), kOld);
        EXPECT_EQ(Names(), std::vector<std::string>{"SETTING.INI"});  // no copy left behind
        for (const std::string &call : faults_.calls) EXPECT_NE(call, "open") << "old file opened";
    }
}

TEST_F(ReplaceFile, AFolderThatRefusesNewFilesHasTheFileWrittenInPlaceOnceSpaceIsReserved) {
    const std::string path = folder_.File("BOOK.xls");
    Write(path, kOld);
    faults_.createErrno = EACCES;
    EXPECT_TRUE(Replace(path, kNew));
    EXPECT_EQ(Read(path), kNew);
    const std::vector<std::string> firstCalls(faults_.calls.begin(), faults_.calls.begin() + 3);
    EXPECT_EQ(firstCalls, (std::vector<std::string>{"create", "open", "reserve"}));

    // A shorter content leaves no old bytes behind it.
    EXPECT_TRUE(Replace(path, "short"));
    EXPECT_EQ(Read(path), "short");

    // No space for the new content: the old one stays whole.
    Write(path, kOld);
    faults_.reserveError = ENOSPC;
    EXPECT_FALSE(Replace(path, kNew));
    EXPECT_EQ(Read(path), kOld);

    // A file that is not there yet cannot be made in such a folder.
    EXPECT_FALSE(Replace(folder_.File("NEW.xls"), kNew));
    EXPECT_EQ(Names(), std::vector<std::string>{"BOOK.xls"});
}

// Content made while it is written: pieces in order make the file; a producer that gives up
// half way or hands over another size than it announced leaves the old file, also in place.
TEST_F(ReplaceFile, ContentMadeWhileWrittenReplacesOnlyWhenWholeAndOfItsSize) {
    const std::string path = folder_.File("BOOK.xls");
    auto inPieces = [](const std::string &bytes, bool giveUp) {
        return [&bytes, giveUp](rukht::ContentWriter &writer) {
            for (size_t at = 0; at < bytes.size(); at += 1000)
                if (!writer.Write(bytes.data() + at, std::min<size_t>(1000, bytes.size() - at))) return false;
            return !giveUp;
        };
    };
    for (bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "beside");
        Write(path, kOld);
        faults_ = Faults{};
        faults_.createErrno = inPlace ? EACCES : 0;
        EXPECT_FALSE(rukht::ReplaceFileContents(path.c_str(), kNew.size(), inPieces(kNew, true)));
        EXPECT_FALSE(rukht::ReplaceFileContents(path.c_str(), kNew.size() + 1, inPieces(kNew, false)));
        if (!inPlace) {  // in place the old bytes are already overwritten: only the result says so
            EXPECT_EQ(Read(path), kOld);
            EXPECT_EQ(Names(), std::vector<std::string>{"BOOK.xls"});
        }
        EXPECT_TRUE(rukht::ReplaceFileContents(path.c_str(), kNew.size(), inPieces(kNew, false)));
        EXPECT_EQ(Read(path), kNew);
    }
}

TEST_F(ReplaceFile, ATargetNameNearTheNameLimitIsReplacedWhole) {
    for (size_t length : {240u, 249u, 255u}) {
        SCOPED_TRACE(length);
        const std::string path = folder_.File(std::string(length - 4, 'L') + ".CSV");
        Write(path, kOld);
        EXPECT_TRUE(Replace(path, kNew));
        EXPECT_EQ(Read(path), kNew);
        for (const std::string &call : faults_.calls) EXPECT_NE(call, "open") << "written in place";
        std::filesystem::remove(path);
        faults_.calls.clear();
    }
}

}  // namespace
