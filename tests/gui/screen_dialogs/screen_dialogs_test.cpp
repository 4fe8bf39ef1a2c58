// The dialogs on a real display (Xvfb) through the GTK back end: RukHTComFunc opens the main
// dialog, a script acts on the real widgets as a user would, and a transfer runs against the
// simulated terminal on a pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "RukHTCom.h"
#include "support/dialog_automation.h"
#include "protocol/ht_status.h"
#include "sim/upload_exchange.h"
#include "support/sim_port.h"
#include "support/transfer_fixture.h"
#include "xvfb_display.h"
#include "support/dialog_fixture.h"
#include "stock_upload.h"

using namespace rukht;
using namespace rukht::testing;
namespace automation = rukht::automation;
namespace sim = rukht::sim;

namespace {

constexpr int kRun = 1035, kExit = 2, kStatus = 1002, kProgress = 1009, kAbort = 1025, kLoad = 1000, kSave = 1001;

// What the user saw while a run was under way.
struct Seen {
    double fullest = 0.0;
    std::set<std::string> statuses;
    void Look() {
        fullest = std::max(fullest, automation::ProgressFraction(kProgress));
        statuses.insert(automation::Text(kStatus));
    }
};

automation::Step DialogOpen(const std::string &resource) {
    return [resource] { return automation::TopDialog() == resource; };
}

// In a process of its own: GTK, once it has found no display, stays without one.
TEST(ScreenDialogsWithoutDisplay, ComFuncAnswersMinusOneAndLeavesTheRecord) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            ComSetting host = TransferRecord(1, 16, "/nonexistent/OUT.CSV");
            const ComSetting before = host;
            const bool unchanged = RukHTComFunc(&host) == -1 && std::memcmp(&host, &before, sizeof host) == 0;
            std::exit(unchanged ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

class ScreenDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(TheDisplay().name().empty()) << "Xvfb did not start";
        ASSERT_TRUE(automation::UseGtkDialogs()) << "GTK did not start";
    }
};

TEST_F(ScreenDialogs, UploadFromTheMainDialogShowsItsProgressAndWritesTheFile) {
    TempFolder folder;
    SimPort port(sim::UploadScenario(StockUpload(300)));
    ComSetting host = CsvUploadRecord(folder.File("OUT.CSV"));
    Seen seen;
    bool ranAgainEnabled = false;
    automation::RunScript({
        DialogOpen("RukHtComDlg"),
        [] { return automation::Click(kRun); },  // returns when the run has ended
        [&] {                                    // meanwhile, and once after it
            seen.Look();
            ranAgainEnabled = automation::Enabled(kRun);
            return ranAgainEnabled;
        },
        [] { return automation::Click(kExit); },
    });
    const int end = RukHTComFunc(&host);
    EXPECT_TRUE(automation::ScriptDone());
    EXPECT_NE(end, -1);
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(Status().result, 0) << StatusMessage();
    const std::string written = ReadBytes(folder.File("OUT.CSV"));
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 300);
    EXPECT_EQ(written.substr(0, 14), "\"A1000\",\"10\"\r\n");
    EXPECT_GT(seen.fullest, 0.0);
    EXPECT_GE(seen.statuses.size(), 2u);  // the status box changed as the run went on
    EXPECT_TRUE(ranAgainEnabled);
}

TEST_F(ScreenDialogs, AbortStopsARunningUploadAndTheTerminalGetsCan) {
    TempFolder folder;
    SimPort port(sim::UploadScenario(StockUpload(400, 40)));
    ComSetting host = CsvUploadRecord(folder.File("OUT.CSV"));
    bool aborted = false;
    automation::RunScript({
        DialogOpen("RukHtComDlg"),
        [] { return automation::Click(kRun); },
        [] { return automation::ProgressFraction(kProgress) > 0.0; },  // a few records are in
        [&] { return aborted = automation::Click(kAbort); },
        [] { return automation::Enabled(kRun); },
        [] { return automation::Click(kExit); },
    });
    RukHTComFunc(&host);
    EXPECT_TRUE(aborted);
    EXPECT_EQ(Status().result, HTE_CANCEL);
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    ASSERT_FALSE(port.HostLines().empty());
    EXPECT_EQ(port.HostLines().back(), "CAN");
    const std::string written = ReadBytes(folder.File("OUT.CSV"));
    const long lines = std::count(written.begin(), written.end(), '\n');
    EXPECT_GT(lines, 0);
    EXPECT_LT(lines, 400);
}

// "設定の書出" through GTK's file chooser: a name typed without an extension gets ".RHS", and
// replacing a file that is there asks first; "設定の読込" reads it back.
TEST_F(ScreenDialogs, SettingsFileChoosersAddTheExtensionAndAskBeforeReplacing) {
    TempFolder folder;
    ComSetting host = TransferRecord(1, 16, folder.File("OUT.CSV"));
    std::string question;
    automation::RunScript({
        DialogOpen("RukHtComDlg"),
        [] { return automation::Click(kSave); },
        [&] { return automation::AnswerChooser(folder.File("job")); },
        DialogOpen("RukHtComDlg"),
        [] { return automation::Click(kSave); },  // the same name again
        [&] { return automation::AnswerChooser(folder.File("job")); },
        [&] {
            if (!automation::BoxOpen()) return false;
            question = automation::BoxText();
            return automation::AnswerBox(1);
        },
        DialogOpen("RukHtComDlg"),
        [] { return automation::Click(kLoad); },
        [&] { return automation::AnswerChooser(folder.File("job.RHS")); },
        DialogOpen("RukHtComDlg"),
        [] { return automation::Click(kExit); },
    });
    RukHTComFunc(&host);
    EXPECT_TRUE(automation::ScriptDone());
    EXPECT_FALSE(ReadBytes(folder.File("job.RHS")).empty());
    EXPECT_NE(question.find("job.RHS"), std::string::npos) << question;
    EXPECT_EQ(std::string(host.filename), folder.File("OUT.CSV"));  // read back from the file
}

}  // namespace
