// The option tables as the dialogs walk them: ended by value 0, first matching row labels.
#include <gtest/gtest.h>

#include <cstring>

#include "settings/option_tables.h"

namespace rukht {
namespace {

// Walks each table to its first row of value 0. The bound of nine rows stops the walk with a
// failure when that end row is missing, before the loop runs far beyond the array.
TEST(OptionTables, EveryTableEndsAndHoldsSingleBitValues) {
    const OptionTable tables[] = {kHtTypeOptions,   kPortOptions,     kBaudOptions,      kModeOptions,
                                  kSendCodeOptions, kCrcTypeOptions,  kProtocolOptions,  kDirectOptions,
                                  kFileTypeOptions, kFoldFileOptions, kItemEditOptions,  kWithTitleOptions,
                                  kOpenModeOptions, kTextSepOptions,  kTextQuoteOptions, kXlsTypeOptions,
                                  kSpSheetOptions,  kShSelectOptions, kMdbTypeOptions,   kNameTypeOptions};
    for (OptionTable table : tables) {
        int rows = 0;
        for (; table[rows].value != 0; ++rows) {
            ASSERT_LT(rows, 9);
            // Clearing the lowest set bit must leave nothing: 64 & 63 is 0, while a two-bit value
            // such as 6 & 5 leaves 4.
            EXPECT_EQ(table[rows].value & (table[rows].value - 1), 0);
            EXPECT_GT(std::strlen(table[rows].label), 0u);
        }
        EXPECT_STREQ(table[rows].label, "");
    }
}

TEST(OptionTables, LabelOfFirstRowSharingABit) {
    // The 3 holds bits 1 and 2, so rows of either bit match and table order decides.
    EXPECT_STREQ(OptionLabel(kFoldFileOptions, 3), "フォルダ名指定") << "folder row first";
    EXPECT_STREQ(OptionLabel(kTextQuoteOptions, 1), "ダブル( \" )");
    EXPECT_STREQ(OptionLabel(kFileTypeOptions, 64), "ＸＬＳ形式データ");
    EXPECT_EQ(OptionLabel(kHtTypeOptions, 8), nullptr);
}

TEST(FileKindTable, ExtensionsByBit) {
    int32_t all = 0;
    int rows = 0;
    for (; FileKindTable[rows].bit != 0; ++rows) all |= FileKindTable[rows].bit;
    EXPECT_EQ(rows, 9);
    // Nine one-bit rows can fill these nine bits only when no bit occurs twice.
    EXPECT_EQ(all, 1 | 2 | 4 | 16 | 32 | 64 | 128 | 256 | 4096);
    EXPECT_STREQ(FileKindTable[1].extension, ".HEX");
    EXPECT_STREQ(FileKindTable[rows - 1].extension, "*");
}

}  // namespace
}  // namespace rukht
