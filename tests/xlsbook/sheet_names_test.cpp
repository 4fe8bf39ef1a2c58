// Sheet names are one name whatever the case of their letters, in every script a name is
// written in, as Excel takes them; other characters are never folded.
#include <gtest/gtest.h>

#include <string>

#include "xlsbook/new_book.h"
#include "xlsbook/sheet_names.h"

using namespace xlsbook;

TEST(SheetNames, NamesThatDifferOnlyInCaseAreOneName) {
    const struct {
        std::u16string held, asked;
        bool same;
    } cases[] = {
        {u"Sheet1", u"SHEET1", true},
        {u"Bl\u00e4tt", u"BL\u00c4TT", true},                                                      // Blätt, BLÄTT
        {u"\u00ff", u"\u0178", true},                                                              // ÿ Ÿ
        {u"\u0141\u00f3d\u017a", u"\u0142\u00d3D\u0179", true},                                    // Łódź, łÓDŹ
        {u"\u0100\u0101", u"\u0101\u0100", true},                                                  // Āā
        {u"\u0414\u0430\u043d\u043d\u044b\u0435", u"\u0434\u0410\u041d\u041d\u042b\u0415", true},  // Данные
        {u"\u0401\u0436", u"\u0451\u0416", true},                                                  // Ёж
        {u"\u03a3\u03bf\u03c6\u03b9\u03b1", u"\u03c3\u039f\u03a6\u0399\u0391", true},              // Σοφια
        {u"\u03c2", u"\u03a3", true},                                                              // final sigma
        {u"\uff41\uff42", u"\uff21\uff22", true},   // full-width ａｂ, ＡＢ
        {u"\u00f7", u"\u00d7", false},              // ÷ and × are no letters
        {u"\u6c47\u603b", u"\u6c47\u5f59", false},  // 汇总, 汇彙
        {u"ab", u"\uff41\uff42", false},            // half and full width differ
        {u"\u0131", u"I", false},                   // dotless i stays itself
    };
    for (const auto &c : cases) {
        Book book;
        InitNewBook(&book, BiffVersion::Biff8, 2);
        book.sheets[0].name = c.held;
        EXPECT_EQ(FindSheet(book, c.asked) == 0, c.same) << static_cast<unsigned>(c.asked[0]);
        EXPECT_EQ(CheckSheetName(book, c.asked, 1) == NameCheck::Duplicate, c.same)
            << static_cast<unsigned>(c.asked[0]);
        EXPECT_EQ(CheckSheetName(book, c.asked, 0), NameCheck::Ok);  // its own name, in any case
    }
}
