// Pictures of every dialog as a user meets it, for the documentation: run with
// RUKHT_SCREENSHOT_DIR set (scripts/screenshots.sh writes them into docs/). Each picture is
// taken while the dialog is open in the middle of a real session: the main dialog during an
// upload, the settings dialogs opened from it, the name dialog from the output order editor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "RukHTCom.h"
#include "support/dialog_automation.h"
#include "sim/upload_exchange.h"
#include "support/sim_port.h"
#include "xvfb_display.h"
#include "ui/control_ids.h"
#include "support/dialog_fixture.h"

using namespace rukht;
using namespace rukht::testing;
namespace automation = rukht::automation;
namespace ids = rukht::ui;

namespace {

automation::Step Open(const std::string &resource) {
    return [resource] { return automation::TopDialog() == resource; };
}

automation::Step Picture(const std::string &folder, const std::string &name) {
    return [folder, name] {
        if (!automation::Settled()) return false;
        EXPECT_TRUE(automation::SaveScreenshot(folder + "/" + name + ".png")) << name;
        return true;
    };
}

automation::Step Press(int id) {
    return [id] { return automation::Click(id); };
}

TEST(Screenshots, OfEveryDialogInASession) {
    const char *folder = std::getenv("RUKHT_SCREENSHOT_DIR");
    if (folder == nullptr) GTEST_SKIP() << "RUKHT_SCREENSHOT_DIR not set";
    ASSERT_FALSE(TheDisplay().name().empty()) << "Xvfb did not start";
    ASSERT_TRUE(automation::UseGtkDialogs()) << "GTK did not start";
    TempFolder files;
    sim::UploadOptions terminal;
    for (int i = 0; i < 40; ++i) terminal.records.push_back("A" + std::to_string(1000 + i) + ",10,STOCK");
    terminal.announce = sim::Announcement("STOCK", 40);
    terminal.pauseMs = 20;  // slow enough to be seen half way
    SimPort port(sim::UploadScenario(terminal));
    ComSetting host = TransferRecord(1, 16, files.File("STOCK.CSV"));
    host.dataitem_edit = 1;
    host.itemedit = 1;
    host.selcnt = 3;
    host.edittbl.out_itno[0] = 1;
    host.edittbl.out_itno[1] = 3;
    std::snprintf(host.edittbl.itname[0], sizeof host.edittbl.itname[0], "%s", "商品コード");
    const std::string out = folder;
    automation::RunScript({
        Open("RukHtComDlg"),
        Press(ids::main_ids::kRun),  // returns when the run has ended; meanwhile:
        [] { return automation::ProgressFraction(ids::main_ids::kProgress) >= 0.5; },
        Picture(out, "main-dialog"),
        [] { return automation::Enabled(ids::main_ids::kRun); },
        Press(ids::main_ids::kComSettings),
        Open("ComPropertiesDlg"),
        Picture(out, "com-settings-dialog"),
        Press(ids::com_ids::kCancel),
        Open("RukHtComDlg"),
        Press(ids::main_ids::kFileSettings),
        Open("FilePropertiesDlg"),
        Picture(out, "file-settings-dialog"),
        [] { return automation::DoubleClick(ids::file_ids::kInputItems, 0); },
        Open("NAMEINPUTDLG"),
        Picture(out, "item-name-dialog"),
        Press(2),
        Open("FilePropertiesDlg"),
        Press(ids::file_ids::kCancel),
        Open("RukHtComDlg"),
        Press(ids::main_ids::kExit),
    });
    RukHTComFunc(&host);
    EXPECT_TRUE(automation::ScriptDone());
}

}  // namespace
