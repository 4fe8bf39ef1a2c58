// MergeSetting: masks and edit flags from one record, every value and text from the other.
#include <gtest/gtest.h>

#include <cstring>

#include "RukHTCom.h"
#include "settings/merge_setting.h"
#include "settings/normalise_setting.h"

namespace rukht {
namespace {

// Every 32-bit field of the record set to its own number; the texts filled to the brim.
ComSetting Patterned(int32_t base) {
    ComSetting s;
    int32_t *words = reinterpret_cast<int32_t *>(&s);
    // Bases 1000 and 50000 make the same word differ by 49000 between the two records, so a field
    // merged from the wrong one cannot match by chance. The fill covers the texts too and so has
    // to come before they are written.
    for (size_t i = 0; i < sizeof s / 4; ++i) words[i] = base + static_cast<int32_t>(i);
    // strcpy writes the text and its NUL only. The bytes behind them keep the number pattern,
    // which lets the test see whether a merge drags them along.
    std::strcpy(s.ht_fname, "values");
    std::strcpy(s.mdb.pwd, "pw");
    std::memset(s.mdb.uid, 'u', sizeof s.mdb.uid);  // no NUL at all
    return s;
}

TEST(MergeSetting, MasksFromOneRecordValuesFromTheOther) {
    ComSetting values = Patterned(1000);
    ComSetting masks = Patterned(50000);
    ComSetting merged;
    // The first argument gives the values, the second the masks and edit flags, and the third
    // receives the result.
    MergeSetting(&values, &masks, &merged);

    // Masks and edit flags.
    EXPECT_EQ(merged.httype_perm, masks.httype_perm);
    // The line settings' masks are a whole ComSet, the same type as their values, so one memcmp
    // covers them all.
    EXPECT_EQ(std::memcmp(&merged.comset_perm, &masks.comset_perm, sizeof(ComSet)), 0);
    // Each row holds the merged field and the field it must come from. Both are copied here, after
    // the merge, so the loop below only compares plain numbers.
    const int32_t maskFields[][2] = {
        {merged.direct_perm, masks.direct_perm},
        {merged.filetype_perm, masks.filetype_perm},
        {merged.ht_fname_edit, masks.ht_fname_edit},
        {merged.filename_edit, masks.filename_edit},
        {merged.foldfile_perm, masks.foldfile_perm},
        {merged.fileext_perm, masks.fileext_perm},
        {merged.dataitem_edit, masks.dataitem_edit},
        {merged.itemedit_perm, masks.itemedit_perm},
        {merged.selcnt_edit, masks.selcnt_edit},
        {merged.edittbl.nametype_perm, masks.edittbl.nametype_perm},
        {merged.csv.withtitle_perm, masks.csv.withtitle_perm},
        {merged.csv.openmode_perm, masks.csv.openmode_perm},
        {merged.csv.textsep_perm, masks.csv.textsep_perm},
        {merged.csv.textquote_perm, masks.csv.textquote_perm},
        {merged.xls.xls_type_perm, masks.xls.xls_type_perm},
        {merged.xls.tmplatename_edit, masks.xls.tmplatename_edit},
        {merged.xls.spsheet_perm, masks.xls.spsheet_perm},
        {merged.xls.shselect_perm, masks.xls.shselect_perm},
        {merged.mdb.mdb_type_perm, masks.mdb.mdb_type_perm},
        {merged.mdb.tablename_edit, masks.mdb.tablename_edit},
    };
    for (const auto &pair : maskFields) EXPECT_EQ(pair[0], pair[1]);

    // Values, numbers and texts.
    const int32_t valueFields[][2] = {
        {merged.httype, values.httype},
        {merged.direct, values.direct},
        {merged.filetype, values.filetype},
        {merged.foldfile, values.foldfile},
        {merged.itemedit, values.itemedit},
        {merged.selcnt, values.selcnt},
        {merged.edittbl.nametype, values.edittbl.nametype},
        {merged.csv.withtitle, values.csv.withtitle},
        {merged.csv.openmode, values.csv.openmode},
        {merged.csv.textsep, values.csv.textsep},
        {merged.csv.textquote, values.csv.textquote},
        {merged.xls.xls_type, values.xls.xls_type},
        {merged.xls.spsheet, values.xls.spsheet},
        {merged.xls.shselect, values.xls.shselect},
        {merged.xls.shselectitem, values.xls.shselectitem},
        {merged.xls.titlerow, values.xls.titlerow},
        {merged.xls.startrow, values.xls.startrow},
        {merged.mdb.mdb_type, values.mdb.mdb_type},
        {merged.setting, values.setting},
        {merged.autorun, values.autorun},
    };
    for (const auto &pair : valueFields) EXPECT_EQ(pair[0], pair[1]);
    EXPECT_EQ(std::memcmp(&merged.comset, &values.comset, sizeof(ComSet)), 0);
    // The item numbers are an array, so they are compared as bytes. They come from the values
    // record, just like the single numbers above.
    EXPECT_EQ(std::memcmp(merged.edittbl.out_itno, values.edittbl.out_itno, sizeof values.edittbl.out_itno), 0);
    EXPECT_STREQ(merged.ht_fname, "values");
    EXPECT_STREQ(merged.mdb.pwd, "pw");
    // Texts end at their NUL: nothing of the rest of the field comes along.
    for (size_t i = std::strlen("values"); i < sizeof merged.ht_fname; ++i) EXPECT_EQ(merged.ht_fname[i], 0);
    // A text without its NUL is cut to the field.
    EXPECT_EQ(std::strlen(merged.mdb.uid), sizeof merged.mdb.uid - 1);
}

TEST(MergeSetting, NarrowedWorkingRecordGetsTheHostsMasksBack) {
    ComSetting host;
    RukHTComSetEnable(&host);
    // Model 2 is offered line mode 1 only, so normalising narrows the mode mask from ALL_CHOICES
    // to 1. The file type mask shrinks to 112, which is 16 + 32 + 64. The two ASSERTs prove this
    // narrowing, since otherwise the checks after the merge would show nothing.
    host.httype = 2;
    ComSetting work;
    NormaliseSetting(0, &host, &work);
    ASSERT_EQ(work.comset_perm.mode, 1);
    ASSERT_EQ(work.filetype_perm, 112);

    // The result overlays the record the values come from, so a merge that cleared its output
    // before reading its inputs would lose them.
    MergeSetting(&work, &host, &work);  // into the working record itself, as the dialog does
    EXPECT_EQ(work.comset_perm.mode, ALL_CHOICES);
    EXPECT_EQ(work.filetype_perm, ALL_CHOICES);
    EXPECT_EQ(work.csv.withtitle_perm, ALL_CHOICES);
    // Edit flags return as the host gave them, ALL_CHOICES included, and not as the 1 or 2 that
    // normalising settles on.
    EXPECT_EQ(work.ht_fname_edit, ALL_CHOICES);
    // The values chosen by normalising stay although the masks around them are wide again: the
    // mode is still 1 and the file type still 16.
    EXPECT_EQ(work.httype, 2);
    EXPECT_EQ(work.comset.mode, 1);
    EXPECT_EQ(work.filetype, 16);
    EXPECT_EQ(work.direct, 1);
}

}  // namespace
}  // namespace rukht
