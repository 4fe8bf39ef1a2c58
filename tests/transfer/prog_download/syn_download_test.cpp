// The .SYN download end to end: RukHTDownloadProgSyn over a pseudo-terminal against the
// simulated Redez8000, which checks the block sizes and keeps every byte it received.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RukHTCom.h"
#include "program_files.h"
#include "protocol/ht_status.h"
#include "sim/program_scenarios.h"
#include "support/sim_port.h"
#include "support/test_clock.h"

using namespace progtest;
using rukht::sim::SynBehaviour;
using rukht::sim::SynDownloadTerminal;
using rukht::testing::SimPort;
using rukht::testing::TempFolder;
using rukht::testing::TestClock;

namespace {

class SynDownload : public ::testing::Test {
  protected:
    void SetUp() override {
        Posts().clear();
        rukht::SetProgressCallback(RecordPost);
    }
    void TearDown() override { rukht::SetProgressCallback(nullptr); }

    // Writes APP.SYN and APP.ini and runs the download against a terminal of `behaviour`.
    int32_t Run(const std::string &program, const std::string &companion, SynBehaviour behaviour,
                const char *name = "HT01") {
        WriteFile(folder.File("APP.SYN"), program);
        WriteFile(folder.File("APP.ini"), companion);
        terminal = std::make_shared<SynDownloadTerminal>(behaviour);
        sim.reset();  // its destructor unmaps COM1
        sim = std::make_unique<SimPort>(rukht::sim::SynDownloadScenario(terminal));
        std::unique_ptr<TestClock> clock;
        if (silentAfter) {
            clock = std::make_unique<TestClock>(TestClock::Start::Held);
            clock->ReleaseWhen([this] { return sim->terminal().SentBytes() >= *silentAfter; });
        }
        ComSet line = LineSettings();
        int32_t result = RukHTDownloadProgSyn(name, folder.path().c_str(), "APP.SYN", &line);
        sim->terminal().WaitTookHostBytes(10000);
        sim->terminal().Stop();  // what the terminal holds is read after this
        return result;
    }

    // For a terminal that falls silent after sending this many bytes: the download's waits
    // from then on pass on a test clock instead of the wall clock.
    std::optional<size_t> silentAfter;

    std::string LastMessage() const { return Posts().empty() ? "" : Posts().back().message; }

    TempFolder folder;
    std::shared_ptr<SynDownloadTerminal> terminal;
    std::unique_ptr<SimPort> sim;
};

std::vector<size_t> Sizes(std::initializer_list<size_t> sizes) { return sizes; }

}  // namespace

TEST_F(SynDownload, ArrivesByteForByteInItsBlockSizesWithProgress) {
    const std::string program = SynFile(3, 1);  // 12 + 64 * (3 + 2 + 1) = 396 bytes
    ASSERT_EQ(program.size(), 396u);
    EXPECT_EQ(Run(program, "0123456789", {}), 0);

    const auto &got = terminal->Record();
    EXPECT_EQ(got.nameLines.at(0), "HT01");
    EXPECT_EQ(got.blockSizes, Sizes({100, 8, 2, 64, 64, 64, 64, 64, 2, 64}));
    EXPECT_FALSE(got.oversize);
    EXPECT_EQ(std::string(got.companion.begin(), got.companion.end()), "0123456789" + std::string(90, '\0'));
    EXPECT_EQ(std::string(got.program.begin(), got.program.end()), program);
    EXPECT_EQ(got.endsReceived, 1);

    // One progress post per program block: the text shows the bytes before the block, the
    // callback already the new count.
    std::vector<Post> progress;
    for (const Post &post : Posts())
        if (post.message.rfind("プログラム ", 0) == 0) progress.push_back(post);
    const int sizes[] = {8, 2, 64, 64, 64, 64, 64, 2, 64};
    ASSERT_EQ(progress.size(), 9u);
    int done = 0;
    for (size_t i = 0; i < progress.size(); ++i) {
        char text[128];
        std::snprintf(text, sizeof text, "プログラム %d / 396 バイト ダウンロード済み", done);
        done += sizes[i];
        EXPECT_EQ(progress[i].message, text);
        EXPECT_EQ(progress[i].count, done);
        EXPECT_EQ(progress[i].total, 396);
    }
    EXPECT_EQ(LastMessage(), "ファイル送信 : 正常終了");
    int32_t count, total, result;
    EXPECT_EQ(RukHTStatusGet(nullptr, &result, &count, &total), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(count, 396);
    EXPECT_EQ(total, 396);
}

TEST_F(SynDownload, EmptyNameSendsDaveveAndEmptySectionsFollowEachOther) {
    EXPECT_EQ(Run(SynFile(0, 0), "", {}, ""), 0);
    const auto &got = terminal->Record();
    EXPECT_EQ(got.nameLines.at(0), "DAVEVE");
    EXPECT_EQ(got.blockSizes, Sizes({100, 8, 2, 2}));
    EXPECT_EQ(got.companion, std::vector<uint8_t>(100, 0));
    EXPECT_EQ(Posts().back().count, 12);
}

TEST_F(SynDownload, RefusalsEndTheDownloadWithTheirResult) {
    struct Case {
        const char *name;
        SynBehaviour behaviour;
        int32_t result;
        std::vector<size_t> sizes;  // what the terminal was offered
        int ends;
        const char *message;
    } cases[] = {
        // FUL for the header ends at once; for a section block the rest of the section is
        // still offered, then the download ends without "END".
        {"FUL header", {false, 1, "FUL"}, HTR_FUL, Sizes({100, 8}), 0, "ハンドシェイク FUL受信<PDTメモリフル>"},
        {"FUL section",
         {false, 4, "FUL"},
         HTR_FUL,
         Sizes({100, 8, 2, 64, 64, 64}),
         0,
         "ハンドシェイク FUL受信<PDTメモリフル>"},
        {"NAK third count",
         {false, 8, "NAK"},
         HTR_NAK,
         Sizes({100, 8, 2, 64, 64, 64, 64, 64, 2}),
         0,
         "ハンドシェイク NAK受信"},
        // A refused companion block does not stop the header and the count; the first
        // section is still offered whole, then the download ends.
        {"NAK companion", {false, 0, "NAK"}, HTR_NAK, Sizes({100, 8, 2, 64, 64, 64}), 0, "ハンドシェイク NAK受信"},
        {"no handshake word for the header",
         {false, 1, "OK?"},
         HTE_FORMAT,
         Sizes({100, 8}),
         0,
         "パケットフォーマットエラー"},
        {"BEL for END",
         {false, -1, "NAK", -1, "BEL"},
         HTR_BEL,
         Sizes({100, 8, 2, 64, 64, 64, 64, 64, 2, 64}),
         1,
         "ハンドシェイク BEL受信"},
    };
    for (const Case &c : cases) {
        Posts().clear();
        EXPECT_EQ(Run(SynFile(3, 1), "ini", c.behaviour), c.result) << c.name;
        EXPECT_EQ(terminal->Record().blockSizes, c.sizes) << c.name;
        EXPECT_EQ(terminal->Record().endsReceived, c.ends) << c.name;
        bool posted = false;  // a later block of the section may post its progress after it
        for (const Post &post : Posts()) posted |= post.message == c.message && post.result == c.result;
        EXPECT_TRUE(posted) << c.name;
        EXPECT_EQ(RukHTStatusGet(nullptr, nullptr, nullptr, nullptr), 0) << c.name;
    }
}

TEST_F(SynDownload, FilesThatCannotBeSentNeverOpenTheLine) {
    struct Case {
        const char *name;
        std::string program;
        bool companion;
        const char *message;
    } cases[] = {
        {"missing companion", SynFile(3, 1), false, "プログラムファイルオープンエラー"},
        {"program is a folder", "", true, "プログラムファイルオープンエラー"},
        {"short section", SynFile(3, 1).substr(0, 396 - 1), true, "プログラムファイルが短すぎます (395 / 396 バイト)"},
        {"no third count", SynFile(3, 0).substr(0, 330), true, "プログラムファイルが短すぎます (330 / 332 バイト)"},
        {"no first count", "HEADER0", true, "プログラムファイルが短すぎます (7 / 12 バイト)"},
    };
    for (const Case &c : cases) {
        TempFolder own;
        if (c.program.empty()) {
            std::filesystem::create_directory(own.File("P.SYN"));
        } else {
            WriteFile(own.File("P.SYN"), c.program);
        }
        if (c.companion) WriteFile(own.File("P.ini"), "ini");
        auto idle = std::make_shared<SynDownloadTerminal>();
        SimPort port(rukht::sim::SynDownloadScenario(idle));
        ComSet line = LineSettings();
        EXPECT_EQ(RukHTDownloadProgSyn("HT", own.path().c_str(), "P.SYN", &line), HTE_FILE) << c.name;
        EXPECT_EQ(LastMessage(), c.message) << c.name;
        EXPECT_EQ(RukHTStatusGet(nullptr, nullptr, nullptr, nullptr), 0) << c.name;
        port.terminal().Stop();
        EXPECT_EQ(port.HostBytes(), "") << c.name;
    }
}

TEST_F(SynDownload, LongerFileSendsWhatItsCountsAnnounce) {
    std::string program = SynFile(1, 1);
    EXPECT_EQ(Run(program + "TRAILER", "ini", {}), 0);
    EXPECT_EQ(std::string(terminal->Record().program.begin(), terminal->Record().program.end()), program);
}

TEST_F(SynDownload, CancelDuringTheAnnouncement) {
    SynBehaviour ignoring;
    ignoring.ignoreAnnouncement = true;
    silentAfter = 0;
    CancelAfter(1200);
    int32_t result = Run(SynFile(1, 0), "ini", ignoring);
    rukht::SetMessagePump(nullptr);
    EXPECT_EQ(result, HTE_CANCEL);
    EXPECT_EQ(LastMessage(), "ユーザーによる中断");
    const std::vector<std::string> offered = sim->HostLines();  // the name, again and again
    EXPECT_GE(std::count(offered.begin(), offered.end(), "HT01"), 2) << sim->Report();
    EXPECT_TRUE(terminal->Record().blockSizes.empty());
    EXPECT_EQ(RukHTStatusGet(nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(SynDownload, CancelDuringASectionOffersNoMoreBlocksButReportsEach) {
    SynBehaviour slow;
    slow.answerDelayMs = 60;  // the first section's 20 blocks take over a second
    CancelAfter(600);
    int32_t result = Run(SynFile(20, 0), "ini", slow);
    rukht::SetMessagePump(nullptr);
    EXPECT_EQ(result, HTE_CANCEL);
    EXPECT_EQ(LastMessage(), "ユーザーによる中断");

    // The terminal got the companion, header, count and the section blocks before the cancel,
    // never the second section nor "END".
    const auto &got = terminal->Record();
    ASSERT_GE(got.blockSizes.size(), 4u);
    const int sent = static_cast<int>(got.blockSizes.size()) - 3;
    EXPECT_LT(sent, 20);
    for (size_t i = 3; i < got.blockSizes.size(); ++i) EXPECT_EQ(got.blockSizes[i], 64u) << i;
    EXPECT_EQ(got.endsReceived, 0);

    // From the cancel on, no progress; each block of the section that was not written reports
    // the cancel, and the download does once more at its end.
    size_t first = 0;
    while (first < Posts().size() && Posts()[first].message != "ユーザーによる中断") ++first;
    ASSERT_LT(first, Posts().size());
    int cancels = 0;
    for (size_t i = first; i < Posts().size(); ++i) {
        EXPECT_NE(Posts()[i].message.rfind("プログラム ", 0), 0u) << i;
        cancels += Posts()[i].message == "ユーザーによる中断";
    }
    EXPECT_GE(cancels, 20 - sent + 1);
    EXPECT_EQ(RukHTStatusGet(nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(SynDownload, SilentTerminalTimesOutTheBlock) {
    SynBehaviour silent;
    silent.silentFromBlock = 1;  // the header is never answered: 5 s on the library's clock
    silentAfter = 8;             // "ACK" CR to the name and to the companion block
    EXPECT_EQ(Run(SynFile(1, 0), "ini", silent), HTE_TIMEOUT);
    EXPECT_EQ(terminal->Record().blockSizes, Sizes({100, 8}));
    EXPECT_EQ(terminal->Record().endsReceived, 0);
    EXPECT_EQ(LastMessage(), "タイムアウト");
    int32_t result;
    EXPECT_EQ(RukHTStatusGet(nullptr, &result, nullptr, nullptr), 0);
    EXPECT_EQ(result, HTE_TIMEOUT);
}

TEST_F(SynDownload, CancelDuringTheEndIsAnExceptionError) {
    SynBehaviour mute;
    mute.endAnswer = "";  // every block is taken, "END" is never answered
    CancelAfter(500);
    int32_t result = Run(SynFile(0, 0), "ini", mute);
    rukht::SetMessagePump(nullptr);
    EXPECT_EQ(result, HTE_FAIL);
    EXPECT_GE(terminal->Record().endsReceived, 1);
    EXPECT_EQ(LastMessage(), "例外エラー");  // not the cancel: the end failed
    EXPECT_EQ(RukHTStatusGet(nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(SynDownload, LineThatCannotOpenLeavesItsOwnMessage) {
    WriteFile(folder.File("APP.SYN"), SynFile(1, 0));
    WriteFile(folder.File("APP.ini"), "ini");
    RukHTSetPortDevice(8, "/nonexistent/tty");
    ComSet line = LineSettings(128);
    EXPECT_EQ(RukHTDownloadProgSyn("HT", folder.path().c_str(), "APP.SYN", &line), HTE_OPEN);
    RukHTSetPortDevice(8, nullptr);
    EXPECT_EQ(LastMessage().rfind("COM8 : ", 0), 0u) << LastMessage();
    int32_t result;
    EXPECT_EQ(RukHTStatusGet(nullptr, &result, nullptr, nullptr), 0);
    EXPECT_EQ(result, HTE_OPEN);
}
