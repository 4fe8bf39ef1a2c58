// The GTK dialogs as hosts meet them: the module libRukHTComGtk.so, which the library loads from
// its own folder the first time a dialog is shown, and no window from any other call, whatever
// display there is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "RukHTCom.h"
#include "support/rukht_runner.h"
#include "gui/gtk/gtk_module_interface.h"
#include "platform/library_loader.h"
#include "xvfb_display.h"
#include "support/dialog_fixture.h"

using namespace clitest;
using rukht::testing::TheDisplay;
using rukht::testing::TransferRecord;

namespace {

class DialogModule : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(TheDisplay().name().empty()) << "Xvfb did not start"; }
};

// rukht links the library only; the window comes from the module beside it.
TEST_F(DialogModule, ADialogFromTheModuleRunsItsJobAndCloses) {
    Folder folder;
    const std::string csv = folder.File("stock.csv");
    ASSERT_EQ(RukhtIn(folder.path(),
                      "settings write job.RHS direct=1 filetype=16 comset.mode=1 itemedit=2 "
                      "csv.openmode=2 autorun=3 'filename=" +
                          csv + "'")
                  .status,
              0);
    Sim terminal("upload=name=STOCK,count=2");
    const Outcome run = RukhtApart({"dialog", "-d", terminal.device(), folder.File("job.RHS")});
    EXPECT_EQ(terminal.Finish(), 0);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(LineCount(FileText(csv)), 2);
}

// An install without the module: the dialog is not there, and the call says so at once.
TEST_F(DialogModule, WithoutTheModuleComFuncAnswersMinusOneAndLeavesTheRecord) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            rukht::OverrideRuntimeLibrary(rukht::gtk_module::kFileName, "");
            ComSetting host = TransferRecord(1, 16, "/nonexistent/OUT.CSV");
            const ComSetting before = host;
            const bool unchanged = RukHTComFunc(&host) == -1 && std::memcmp(&host, &before, sizeof host) == 0;
            std::exit(unchanged ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    Folder folder;
    ASSERT_EQ(std::system(("cp -L libRukHTCom.so.1 " + folder.path()).c_str()), 0);
    const Outcome run = RukhtApart({"dialog"}, {"LD_LIBRARY_PATH=" + folder.path()});
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.errors.find("cannot show the dialog"), std::string::npos) << run.errors;
}

// A box outside any dialog is a line on standard error, even with a display at hand: a host
// without a user interface is never stopped by a window nobody sees.
TEST_F(DialogModule, ABoxOutsideADialogIsALineOnStandardErrorAndNoWindow) {
    Folder folder;
    const std::string out = folder.File("out"), err = folder.File("err");
    const std::string command = "./test_box_host " + folder.File("missing.RHS") + " >" + out + " 2>" + err;
    ASSERT_EQ(std::system(("timeout 20 " + command).c_str()), 0) << FileText(err);
    EXPECT_EQ(FileText(out), "1 no gtk\n");  // the box answered OK
    EXPECT_EQ(FileText(err), u8"HT通信: ファイルがオープンできません\n");
}

}  // namespace
