// What RukHTDownloadProgHex asks of an installer library and how it reads the answers, shown
// with a stand-in installer that writes down every call: the calls, their order and their
// arguments, the mapping of every kind of install result, and the two duties of the 500 ms
// progress timer while the install runs (progress, then Hud_Suspend after a cancel request).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "RukHTCom.h"
#include "platform/library_loader.h"
#include "program_files.h"
#include "protocol/ht_status.h"
#include "support/sim_port.h"

using namespace progtest;
using rukht::testing::TempFolder;

namespace {

using PlanFn = void (*)(int32_t, int32_t, int32_t, uint32_t, int32_t, uint32_t);
using LogFn = const char *(*)(const char *);

// The stand-in stays loaded by the test, so that what it wrote down outlives the download's
// own loading and release of it.
struct RecordingInstaller {
    RecordingInstaller() {
        handle = dlopen(RECORDING_INSTALLER, RTLD_NOW | RTLD_LOCAL);
        plan = reinterpret_cast<PlanFn>(dlsym(handle, "RecordingInstallerPlan"));
        log = reinterpret_cast<LogFn>(dlsym(handle, "RecordingInstallerLog"));
    }
    void *handle;
    PlanFn plan;
    LogFn log;
};

RecordingInstaller &Installer() {
    static RecordingInstaller installer;
    return installer;
}

// Every status post goes into the installer's list, so that calls and posts show in order.
void RUKHT_CDECL NotePost(const char *message, int32_t result, int32_t count, int32_t total) {
    RecordPost(message, result, count, total);
    char note[1200];
    std::snprintf(note, sizeof note, "post %s count=%d total=%d", message, count, total);
    Installer().log(note);
}

std::vector<std::string> Lines(const char *text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    for (const std::string &line : Lines(Installer().log(nullptr)))
        if (line.rfind("post ", 0) != 0) calls.push_back(line);
    return calls;
}

class InstallerCalls : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(Installer().plan, nullptr) << dlerror();
        rukht::OverrideRuntimeLibrary("HUDUTY.dll", RECORDING_INSTALLER);
        rukht::SetProgressCallback(NotePost);
        WriteFile(folder.File("APP.HEX"), std::string(10000, 'x'));
        Posts().clear();
    }
    void TearDown() override {
        rukht::SetMessagePump(nullptr);
        rukht::SetProgressCallback(nullptr);
        rukht::OverrideRuntimeLibrary("HUDUTY.dll", nullptr);
    }
    int32_t Download(const char *name, ComSet line) {
        return RukHTDownloadProgHex(name, folder.path().c_str(), "APP.HEX", &line);
    }
    std::string LastMessage() const { return Posts().empty() ? "" : Posts().back().message; }

    TempFolder folder;
};

}  // namespace

TEST_F(InstallerCalls, OrderAndArguments) {
    struct Case {
        int32_t port, baud, mode, crctype;
        const char *name;
        const char *open;  // what Hud_ComOpen is given
        const char *id;
    } cases[] = {
        {1, 1, 1, 1, "HT01ABCD", "ComOpen port=1 reserved=0 record=115200,0,1,0,0,3000,3", "HT0"},
        {2, 2, 2, 2, "", "ComOpen port=2 reserved=0 record=38400,0,1,0,0,3000,3", "001"},
        {4, 4, 4, 4, "AB", "ComOpen port=3 reserved=0 record=115200,0,1,0,0,3000,3", "AB"},
        {128, 2, 1, 1, "XYZ", "ComOpen port=8 reserved=0 record=38400,0,1,0,0,3000,3", "XYZ"},
        {3, 1, 1, 1, "HT", "ComOpen port=1 reserved=0 record=115200,0,1,0,0,3000,3", "HT"},
        {0, 1, 1, 1, "HT", "ComOpen port=1 reserved=0 record=115200,0,1,0,0,3000,3", "HT"},
        {256, 1, 1, 1, "HT", "ComOpen port=1 reserved=0 record=115200,0,1,0,0,3000,3", "HT"},
    };
    for (const Case &c : cases) {
        Installer().plan(0, 0, 0, 0, 0, 0);
        EXPECT_EQ(Download(c.name, ComSet{c.port, c.baud, c.mode, c.crctype, 1, 1}), 0) << c.open;
        const std::string install = "APInstall context=77 id=" + std::string(c.id) + " path=" + folder.File("APP.HEX") +
                                    " size=10000 flags=1 reserved=0";
        EXPECT_EQ(Calls(), (std::vector<std::string>{c.open, install, "ComClose context=77"})) << c.open;
    }
}

TEST_F(InstallerCalls, EveryInstallResultHasItsResultAndMessage) {
    struct Case {
        int32_t open, installed, result;
        const char *message;
        size_t calls;  // ComOpen, APInstall, ComClose; a line that does not open: ComOpen alone
    } cases[] = {
        {0, 0, 0, "ファイル送信 : 正常終了", 3},
        {0, 1002, HTE_CANCEL, "ユーザーによる中断", 3},
        {0, 1003, HTE_CANCEL, "ユーザーによる中断", 3},
        {0, 2005, HTE_TIMEOUT, "タイムアウト", 3},
        {0, 1001, HTE_FAIL, "例外エラー", 3},
        {0, 2004, HTE_FAIL, "例外エラー", 3},
        {0, -1, HTE_FAIL, "例外エラー", 3},
        {2001, 0, HTE_OPEN, "通信ポート初期化中  .....", 1},
    };
    for (const Case &c : cases) {
        Installer().plan(c.open, c.installed, 0, 0, 0, 0);
        EXPECT_EQ(Download("HT", LineSettings()), c.result) << c.installed;
        EXPECT_EQ(LastMessage(), c.message) << c.installed;
        EXPECT_EQ(Calls().size(), c.calls) << c.installed;
        int32_t result;
        EXPECT_EQ(RukHTStatusGet(nullptr, &result, nullptr, nullptr), 0) << c.installed;
        EXPECT_EQ(result, c.result) << c.installed;
    }
}

TEST_F(InstallerCalls, TimerReportsProgressWhileTheInstallRuns) {
    Installer().plan(0, 0, 0, 1300, 50, 0);  // two or three ticks of 500 ms
    EXPECT_EQ(Download("HT", LineSettings()), 0);
    int progress = 0;
    for (const Post &post : Posts()) {
        if (post.message.rfind("プログラム ", 0) != 0) continue;
        ++progress;
        EXPECT_EQ(post.message, "プログラム 5000 / 10000 バイト ダウンロード済み");
        EXPECT_EQ(post.count, 5000);
        EXPECT_EQ(post.total, 10000);
    }
    EXPECT_GE(progress, 2);
    int reads = 0;
    for (const std::string &call : Calls()) reads += call == "GetProcess context=77";
    EXPECT_EQ(reads, progress);
}

TEST_F(InstallerCalls, AfterACancelEveryTickSuspendsAndPostsNothing) {
    Installer().plan(0, 0, 1003, 10000, 30, 0);
    CancelAfter(700);  // one progress tick first; the stand-in runs on 1.1 s after a suspend
    EXPECT_EQ(Download("HT", LineSettings()), HTE_CANCEL);
    EXPECT_EQ(LastMessage(), "ユーザーによる中断");

    std::vector<std::string> log = Lines(Installer().log(nullptr));
    size_t first = 0;
    while (first < log.size() && log[first] != "Suspend context=77") ++first;
    ASSERT_LT(first, log.size());
    int suspends = 0;
    for (size_t i = first; i < log.size(); ++i) {
        if (log[i] == "Suspend context=77") {
            ++suspends;
            continue;
        }
        // After the first suspend only the install's end: its message, the close.
        EXPECT_TRUE(log[i] == "ComClose context=77" || log[i].rfind("post ユーザーによる中断", 0) == 0) << log[i];
    }
    EXPECT_GE(suspends, 2);
    EXPECT_NE(std::find(log.begin(), log.begin() + first,
                        "post プログラム 3000 / 10000 バイト ダウンロード済み count=3000 total=10000"),
              log.begin() + first);
}

// The timer serves the running install only: a tick that falls due while the result of a
// failed install is posted does not cover that message with a progress text.
TEST_F(InstallerCalls, NoProgressAfterTheInstallEnded) {
    Installer().plan(0, 2005, 0, 1200, 40, 700);  // no pumping in its last 700 ms
    EXPECT_EQ(Download("HT", LineSettings()), HTE_TIMEOUT);
    EXPECT_EQ(LastMessage(), "タイムアウト");
    std::vector<std::string> log = Lines(Installer().log(nullptr));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "ComClose context=77");
}
