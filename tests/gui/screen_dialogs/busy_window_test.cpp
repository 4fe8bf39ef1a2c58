// A window that is never idle must not keep an upload from its line: while the main dialog runs
// an upload, a client reads the dialog's controls in a tight loop (a source of the event loop
// that is always ready, so that there is always an event pending), and still every record is
// acknowledged at the line's pace, none of them answered "NAK" or sent twice.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <string>

#include "RukHTCom.h"
#include "protocol/ht_status.h"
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

// Reads every control of the main dialog again and again, as fast as the event loop lets it,
// until stopped or, at the latest, after a bound (so that a pump that never returns fails the
// test rather than hanging it).
class PropertyReads {
  public:
    void Start() {
        started_ = g_get_monotonic_time();
        source_ = g_idle_add(&PropertyReads::Read, this);
    }
    void Stop() {
        if (source_ != 0) g_source_remove(source_);
        source_ = 0;
    }
    ~PropertyReads() { Stop(); }
    long reads = 0;

  private:
    static gboolean Read(gpointer self) {
        auto *reads = static_cast<PropertyReads *>(self);
        for (int id : {ids::kStatusText, ids::kFileName, ids::kTypeLabel, ids::kDirectLabel, ids::kFileTypeLabel})
            automation::Text(id);
        automation::ProgressFraction(ids::kProgress);
        ++reads->reads;
        if (g_get_monotonic_time() - reads->started_ < kLongestMicroseconds) return G_SOURCE_CONTINUE;
        reads->source_ = 0;
        return G_SOURCE_REMOVE;
    }
    static constexpr gint64 kLongestMicroseconds = 15 * 1000 * 1000;
    guint source_ = 0;
    gint64 started_ = 0;
};

TEST(ScreenDialogsBusyWindow, AStreamOfEventsNeverKeepsTheUploadFromItsLine) {
    ASSERT_FALSE(TheDisplay().name().empty()) << "Xvfb did not start";
    ASSERT_TRUE(automation::UseGtkDialogs()) << "GTK did not start";
    TempFolder folder;
    SimPort port(sim::UploadScenario(StockUpload(40)));
    ComSetting host = CsvUploadRecord(folder.File("OUT.CSV"));
    PropertyReads client;
    long readsDuringRun = 0;
    automation::RunScript({
        [] { return automation::TopDialog() == "RukHtComDlg"; },
        [&] {
            client.Start();
            return automation::Click(ids::kRun);  // returns when the run has ended
        },
        [&] {  // runs meanwhile: waits for the end of the run
            if (!automation::Enabled(ids::kRun)) return false;
            readsDuringRun = client.reads;
            client.Stop();
            return true;
        },
        [] { return automation::Click(ids::kExit); },
    });
    RukHTComFunc(&host);
    client.Stop();
    EXPECT_TRUE(automation::ScriptDone());
    ASSERT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(Status().result, 0) << StatusMessage();
    EXPECT_GT(readsDuringRun, 0);  // the client did run beside the transfer
    const std::vector<std::string> host_lines = port.HostLines();
    EXPECT_EQ(std::count(host_lines.begin(), host_lines.end(), "NAK"), 0) << port.Report();
    const std::string written = ReadBytes(folder.File("OUT.CSV"));
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 40);
}

}  // namespace
