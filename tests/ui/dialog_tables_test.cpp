// The dialogs' control tables, which every back end realises: ids that the logic addresses
// exist once per dialog, and every control lies inside its dialog.
#include <gtest/gtest.h>

#include <set>

#include "ui/dialog_tables.h"

using namespace rukht::ui;

namespace {

TEST(DialogTables, IdsAreUniqueAndControlsLieInsideTheirDialog) {
    for (const DialogTable *layout :
         {&MainDialogTable(), &ComSettingsDialogTable(), &FileSettingsDialogTable(), &ItemNameDialogTable()}) {
        SCOPED_TRACE(layout->resource);
        std::set<int> ids;
        for (int i = 0; i < layout->controlCount; ++i) {
            const ControlRow &c = layout->controls[i];
            if (c.id != kNoControlId) {
                EXPECT_TRUE(ids.insert(c.id).second) << "id " << c.id << " twice";
            }
            EXPECT_GE(c.x, 0) << c.id;
            EXPECT_GE(c.y, 0) << c.id;
            EXPECT_LE(c.x + c.width, layout->width) << c.id;
            // A drop-down list's height is that of its opened list, which may pass the bottom.
            if (c.kind != ControlKind::DropDownList) {
                EXPECT_LE(c.y + c.height, layout->height) << c.id;
            }
            if (c.kind == ControlKind::Icon || c.kind == ControlKind::IconButton) {
                EXPECT_NE(c.icon, nullptr) << c.id;
            }
        }
        EXPECT_EQ(FindControl(*layout, kNoControlId), nullptr);
        EXPECT_EQ(std::string(layout->smallIcon), "BEEICON");
    }
}

}  // namespace
