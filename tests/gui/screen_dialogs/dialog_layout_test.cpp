// Every dialog table realised on screen: each control stands exactly where its table puts it
// and is exactly as large, in pixels of the dialog units the back end measured from the dialog
// font; a control that needs more room than its table gives (a caption that does not fit) would
// grow past its place and fail here. With RUKHT_SCREENSHOT_DIR set, each dialog is also saved
// as a PNG image there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "support/dialog_automation.h"
#include "xvfb_display.h"
#include "ui/dialog_tables.h"

using namespace rukht;
using namespace rukht::testing;
namespace automation = rukht::automation;

namespace {

using ui::ControlKind;
using ui::DialogTable;

struct Table {
    const char *name;
    const DialogTable &(*layout)();
};

class DoNothing final : public ui::DialogLogic {
  public:
    void Open(ui::DialogHandle) override {}
    void Command(ui::DialogHandle, int, ui::Notification) override {}
};

int Px(int units, double perUnit) { return static_cast<int>(units * perUnit + 0.5); }

class DialogLayout : public ::testing::TestWithParam<Table> {};

TEST_P(DialogLayout, EveryControlStandsAtItsPlaceAtItsSize) {
    ASSERT_FALSE(TheDisplay().name().empty()) << "Xvfb did not start";
    ui::DialogPlatform *platform = automation::GtkPlatform();
    ASSERT_NE(platform, nullptr);
    const DialogTable &layout = GetParam().layout();
    std::vector<automation::Place> places;
    double unitX = 0, unitY = 0;
    DoNothing logic;
    ui::SetCurrentPlatform(platform);
    // The logic never ends the dialog itself: the last step does, as the close box would not.
    automation::RunScript({
        [&] {
            if (automation::TopDialog() != layout.resource) return false;
            places = automation::ControlPlaces();
            return !places.empty() && places.front().width > 1;
        },
        [&] {
            places = automation::ControlPlaces();
            unitX = automation::UnitX();
            unitY = automation::UnitY();
            if (const char *folder = std::getenv("RUKHT_SCREENSHOT_DIR"))
                automation::SaveScreenshot(std::string(folder) + "/" + layout.resource + "-layout.png");
            automation::EndTopDialog(0);
            return true;
        },
    });
    platform->RunModal(layout, logic);
    ui::SetCurrentPlatform(nullptr);

    ASSERT_GT(unitX, 0.0);
    ASSERT_EQ(places.size(), static_cast<size_t>(layout.controlCount));
    // Places come keyed by id; match each table row to its place by id and position.
    for (int i = 0; i < layout.controlCount; ++i) {
        const ui::ControlRow &row = layout.controls[i];
        const int height = row.kind == ControlKind::DropDownList ? std::min(row.height, 14) : row.height;
        const int x = Px(row.x, unitX), y = Px(row.y, unitY);
        const int w = Px(row.width, unitX), h = Px(height, unitY);
        bool found = false;
        for (const automation::Place &place : places) {
            if (place.id != row.id || place.x != x || place.y != y) continue;
            found = true;
            EXPECT_EQ(place.width, w) << "control " << row.id << " row " << i << " of " << layout.resource;
            EXPECT_EQ(place.height, h) << "control " << row.id << " row " << i << " of " << layout.resource;
        }
        EXPECT_TRUE(found) << "no control at the place of row " << i << " (id " << row.id << ") of " << layout.resource;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, DialogLayout,
                         ::testing::Values(Table{"Main", &ui::MainDialogTable},
                                           Table{"Com", &ui::ComSettingsDialogTable},
                                           Table{"File", &ui::FileSettingsDialogTable},
                                           Table{"ItemName", &ui::ItemNameDialogTable}),
                         [](const ::testing::TestParamInfo<Table> &info) { return std::string(info.param.name); });

}  // namespace
