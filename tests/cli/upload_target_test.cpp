// An upload never replaces an existing file unless --overwrite says so, also when the terminal
// names the file; the records are then kept beside it. And the text files in UTF-8: converted
// both ways with --encoding utf-8, refused before anything is sent when not valid.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/rukht_runner.h"

namespace {

using clitest::FileText;
using clitest::Folder;
using clitest::LineCount;
using clitest::Outcome;
using clitest::RukhtApart;
using clitest::Sim;

const char kOld[] = "old,line\r\n";

// Uploads the terminal's three sample records of file NAMED into the folder.
Outcome Upload(const Folder &folder, std::vector<std::string> options, int *simStatus = nullptr) {
    Sim sim("upload=name=NAMED");
    std::vector<std::string> arguments{"upload", "-q", "-d", sim.device(), "--folder", folder.path()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    Outcome run = RukhtApart(arguments);
    const int status = sim.Finish();
    if (simStatus != nullptr) *simStatus = status;
    return run;
}

TEST(UploadTarget, ExistingFileNamedOnTheCommandLineIsRefusedBeforeTheTransfer) {
    Folder folder;
    clitest::WriteFile(folder.File("keep.csv"), kOld);
    const Outcome run = RukhtApart({"upload", "-d", "/nonexistent-rukht-tty", folder.File("keep.csv")});
    EXPECT_EQ(run.status, 5) << run.errors;
    EXPECT_NE(run.errors.find(folder.File("keep.csv") + " exists: --overwrite replaces it"), std::string::npos)
        << run.errors;
    EXPECT_EQ(run.errors.find("HTE_OPEN"), std::string::npos) << "the line was opened";
    EXPECT_EQ(FileText(folder.File("keep.csv")), kOld);
}

TEST(UploadTarget, FileNamedByTheTerminal) {
    const struct {
        const char *option;
        int status;
        int linesAfter;  // of NAMED.CSV
    } cases[] = {{"", 5, 1}, {"--overwrite", 0, 3}, {"--append", 0, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.option);
        Folder folder;
        clitest::WriteFile(folder.File("NAMED.CSV"), kOld);
        std::vector<std::string> options;
        if (*c.option != '\0') options.push_back(c.option);
        int simStatus = -1;
        const Outcome run = Upload(folder, options, &simStatus);
        EXPECT_EQ(simStatus, 0) << "the terminal ended normally: every record was taken";
        EXPECT_EQ(run.status, c.status) << run.errors;
        const std::string text = FileText(folder.File("NAMED.CSV"));
        EXPECT_EQ(LineCount(text), c.linesAfter) << text;
        EXPECT_EQ(text.rfind(kOld, 0) == 0, c.linesAfter != 3) << text;
        // Refused: the records are kept in the hidden folder the message names.
        int kept = 0;
        for (const auto &entry : std::filesystem::directory_iterator(folder.path())) {
            if (!entry.is_directory()) continue;
            const std::string staged = (entry.path() / "NAMED.CSV").string();
            EXPECT_NE(run.errors.find("the records are in " + staged), std::string::npos) << run.errors;
            EXPECT_EQ(LineCount(FileText(staged)), 3);
            ++kept;
        }
        EXPECT_EQ(kept, c.status == 0 ? 0 : 1);
    }
    Folder fresh;  // nothing in the way: the file is simply there
    EXPECT_EQ(Upload(fresh, {}).status, 0);
    EXPECT_EQ(LineCount(FileText(fresh.File("NAMED.CSV"))), 3);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fresh.path()), {}), 1);
}

TEST(UploadTarget, Utf8FilesAreConvertedBothWays) {
    Folder folder;
    Outcome run = Upload(folder, {"--encoding", "utf-8", "out.csv"});
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::string utf8 = FileText(folder.File("out.csv"));
    EXPECT_NE(utf8.find(u8"\"りんご\""), std::string::npos) << utf8;
    EXPECT_EQ(LineCount(utf8), 3);
    EXPECT_NE(utf8.find("\r\n"), std::string::npos) << "line ends stay CR LF";

    // Back to the terminal: it receives code page 932, the same bytes the plain upload stores.
    Folder plain;
    ASSERT_EQ(Upload(plain, {"out.csv"}).status, 0);
    Sim sim("download=output=" + folder.File("received.txt"));
    run = RukhtApart({"download", "-q", "-d", sim.device(), "--encoding=utf-8", folder.File("out.csv")});
    EXPECT_EQ(sim.Finish(), 0);
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::string received = FileText(folder.File("received.txt"));
    const std::string cp932 = FileText(plain.File("out.csv"));
    EXPECT_EQ(LineCount(received), 3);
    EXPECT_NE(cp932.find(received.substr(14, 6)), std::string::npos) << "りんご in code page 932";
    EXPECT_EQ(received.find(u8"りんご"), std::string::npos);
}

TEST(UploadTarget, DownloadOfATextNotValidInItsEncodingSendsNothing) {
    const struct {
        const char *encoding;
        std::string text;
        const char *reason;
    } cases[] = {
        {"cp932", "ok,1\r\n\x80\xA0,2\r\n", "line 2 is not valid code page 932 text"},
        {"utf-8", "ok,1\r\nok,2\r\n\x93\xFC\x89\xD7,3\r\n", "line 3 is not valid UTF-8 text"},
        {"utf-8", "ok,1\r\n\xF0\x9F\x98\x80,2\r\n", "line 2 has a character that code page 932 cannot hold"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason);
        Folder folder;
        clitest::WriteFile(folder.File("in.csv"), c.text);
        const Outcome run = RukhtApart({"download", "--encoding", c.encoding, "-d", "/nonexistent-rukht-tty",
                                        folder.File("in.csv")});
        EXPECT_EQ(run.status, 5) << run.errors;
        EXPECT_NE(run.errors.find(c.reason), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find("nothing was sent"), std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.find("HTE_OPEN"), std::string::npos) << "the line was opened";
    }
}

}  // namespace
