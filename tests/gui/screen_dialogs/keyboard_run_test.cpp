// The main dialog on screen from the keyboard alone: Space on "実行", which has the focus when the
// dialog opens, runs the upload; "中断" has the focus while it runs and "実行" again afterwards;
// Tab moves on to "終了", and Escape closes the dialog with the result handed back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RukHTCom.h"
#include "protocol/ht_status.h"
#include "keyboard_input.h"
#include "xvfb_display.h"
#include "sim/upload_exchange.h"
#include "support/dialog_automation.h"
#include "support/sim_port.h"
#include "ui/control_ids.h"
#include "support/dialog_fixture.h"
#include "stock_upload.h"

using namespace rukht;
using namespace rukht::testing;
namespace automation = rukht::automation;
namespace ids = rukht::ui::main_ids;
namespace sim = rukht::sim;

namespace {

TEST(ScreenDialogsKeyboard, SpaceRunsTheFocusFollowsTheRunAndEscapeCloses) {
    ASSERT_FALSE(TheDisplay().name().empty()) << "Xvfb did not start";
    ASSERT_TRUE(automation::UseGtkDialogs()) << "GTK did not start";
    TempFolder folder;
    SimPort port(sim::UploadScenario(StockUpload(30, 20)));  // pauses long enough to see the focus during the run
    ComSetting host = CsvUploadRecord(folder.File("OUT.CSV"));
    int atOpen = -2, afterRun = -2, afterTab = -2;
    std::vector<int> during;
    bool typed = false;
    automation::RunScript({
        [] { return automation::TopDialog() == "RukHtComDlg"; },
        [&] {
            atOpen = FocusedControl();
            return true;
        },
        [&] { return typed = TypeKey("space"); },  // returns when the run has ended
        [&] {                                      // meanwhile
            if (!automation::Enabled(ids::kRun)) during.push_back(FocusedControl());
            return automation::Enabled(ids::kRun) && !during.empty();
        },
        [&] {
            afterRun = FocusedControl();
            return TypeKey("Tab");
        },
        [&] {
            afterTab = FocusedControl();
            return TypeKey("Escape");
        },
    });
    const int end = RukHTComFunc(&host);
    EXPECT_TRUE(automation::ScriptDone());
    EXPECT_TRUE(typed);
    EXPECT_EQ(end, 2048);  // Escape is "終了"
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(Status().result, 0) << StatusMessage();
    const std::string written = ReadBytes(folder.File("OUT.CSV"));
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 30);
    EXPECT_EQ(atOpen, ids::kRun);
    ASSERT_FALSE(during.empty());
    EXPECT_EQ(std::count(during.begin(), during.end(), ids::kAbort), static_cast<long>(during.size()));
    EXPECT_EQ(afterRun, ids::kRun);
    EXPECT_EQ(afterTab, ids::kExit);
}

}  // namespace
