// What the screen shows once a run from the main dialog has ended. The run happens inside the
// click on "実行" and pumps the events itself; afterwards the status box must still show its
// last message and the progress bar its filling. Both are read back from the X screen, so a
// widget that holds its text but is not drawn fails here; and a settings dialog opened and
// closed afterwards empties both, which the same reading must see as blank.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "RukHTCom.h"
#include "support/dialog_automation.h"
#include "sim/upload_exchange.h"
#include "support/sim_port.h"
#include "xvfb_display.h"
#include "ui/control_ids.h"
#include "support/dialog_fixture.h"
#include "stock_upload.h"

using namespace rukht;
using namespace rukht::testing;
namespace automation = rukht::automation;
namespace ids = rukht::ui::main_ids;

namespace {

// The status box's inside, away from its frame: the colour most of it shows is the box's own
// background; text is whatever differs from that.
int TextPixels(const automation::ScreenPicture &box) {
    const int inset = 4;
    std::map<unsigned, int> counts;
    for (int y = inset; y < box.height - inset; ++y)
        for (int x = inset; x < box.width - inset; ++x) ++counts[box.At(x, y)];
    if (counts.empty()) return 0;
    const auto background = std::max_element(counts.begin(), counts.end(),
                                             [](const auto &a, const auto &b) { return a.second < b.second; });
    int text = 0;
    for (const auto &[colour, count] : counts) text += colour == background->first ? 0 : count;
    return text;
}

struct Shown {
    automation::ScreenPicture status, progress;
    std::string statusText;
    double fraction = -1.0;
    void Look() {
        status = automation::CaptureControl(ids::kStatusText);
        progress = automation::CaptureControl(ids::kProgress);
        statusText = automation::Text(ids::kStatusText);
        fraction = automation::ProgressFraction(ids::kProgress);
    }
};

TEST(ScreenDialogsAfterARun, StatusBoxAndProgressBarShowOnScreenWhatTheyHold) {
    ASSERT_FALSE(TheDisplay().name().empty()) << "Xvfb did not start";
    ASSERT_TRUE(automation::UseGtkDialogs()) << "GTK did not start";
    TempFolder folder;
    SimPort port(sim::UploadScenario(StockUpload(40)));
    ComSetting host = CsvUploadRecord(folder.File("OUT.CSV"));
    Shown after, cleared;
    std::string textAfterPicture;
    bool pressedDuringPicture = false, pressed = false;
    automation::RunScript({
        [] { return automation::TopDialog() == "RukHtComDlg"; },
        [] { return automation::Click(ids::kRun); },    // returns when the run has ended
        [] { return automation::Enabled(ids::kRun); },  // the click is over
        [] { return automation::Settled(); },
        [&] {
            after.Look();
            // Taking a picture runs the pending events, but not the next step of the script.
            automation::SaveScreenshot(folder.File("after-run.png"));
            textAfterPicture = automation::Text(ids::kStatusText);
            pressedDuringPicture = pressed;
            return true;
        },
        [&] { return pressed = automation::Click(ids::kComSettings); },
        [] { return automation::TopDialog() == "ComPropertiesDlg"; },
        [] { return automation::Click(ui::com_ids::kCancel); },
        [] { return automation::TopDialog() == "RukHtComDlg"; },
        [] { return automation::Settled(); },
        [&] {
            cleared.Look();
            return true;
        },
        [] { return automation::Click(ids::kExit); },
    });
    RukHTComFunc(&host);
    ASSERT_TRUE(automation::ScriptDone());
    ASSERT_TRUE(port.WaitDone()) << port.Report();

    ASSERT_FALSE(after.statusText.empty());
    ASSERT_GT(after.fraction, 0.0);
    ASSERT_GT(after.status.width, 0);
    ASSERT_GT(after.progress.width, 0);
    EXPECT_GT(TextPixels(after.status), 0) << "the status box shows none of its text";
    EXPECT_EQ(textAfterPicture, after.statusText);
    EXPECT_FALSE(pressedDuringPicture);
    // After a settings dialog both are empty again, and the screen shows it.
    ASSERT_TRUE(cleared.statusText.empty());
    ASSERT_EQ(cleared.fraction, 0.0);
    EXPECT_EQ(TextPixels(cleared.status), 0);
    ASSERT_EQ(cleared.progress.width, after.progress.width);
    EXPECT_NE(after.progress.pixels, cleared.progress.pixels) << "the progress bar shows no filling";
}

}  // namespace
