// NormaliseSetting and RestrictChoice against the presets: the default and the zeroed record,
// the per-model and per-transfer presets, the numeric limits and the later stages.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "RukHTCom.h"
#include "settings/normalise_setting.h"

namespace rukht {
namespace {

// A short name keeps the rows of the tables below readable. ALL_CHOICES stands for an open mask,
// and in a value field for a choice not yet made.
constexpr int32_t A = ALL_CHOICES;

// One expected field: its name for the failure message, a getter that reads it from a record, and
// the number it must hold.
struct Expect {
    const char *field;
    std::function<int32_t(const ComSetting &)> get;
    int32_t value;
};

// Expands to two initialisers, the field's name as text and a getter for it, so {F(comset.port),
// 1} fills all three members of Expect. The comma between them is why it works only inside a
// braced list.
#define F(field) #field, [](const ComSetting &s) { return int32_t(s.field); }

void ExpectAll(const ComSetting &s, const std::vector<Expect> &expected) {
    for (const Expect &e : expected) EXPECT_EQ(e.get(s), e.value) << e.field;
}

// The working record is filled with 0xcc first, so a field that stage 0 fails to set shows up as a
// wrong number instead of passing as a lucky zero. The host's record is const here, which lets a
// test use it again.
ComSetting Normalised(const ComSetting &host, int stage = 0) {
    ComSetting work;
    std::memset(&work, 0xcc, sizeof work);
    NormaliseSetting(stage, &host, &work);
    return work;
}

ComSetting Enabled() {
    ComSetting s;
    EXPECT_EQ(RukHTComSetEnable(&s), &s);
    return s;
}

// The fill with 0x5a makes sure that zeros found afterwards were written by the call and were not
// there by chance.
ComSetting Disabled() {
    ComSetting s;
    std::memset(&s, 0x5a, sizeof s);
    RukHTComSetDisable(&s);
    return s;
}

// With the host leaving its choices open, the presets decide. The masks are sums of bits: file
// types 112 = 16 + 32 + 64, file extensions 4144 = 4096 + 32 + 16. Where a mask comes out as 1, a
// single alternative is left.
TEST(NormaliseSetting, DefaultRecordAfterStageZero) {
    ComSetting host = Enabled();
    // The model itself starts as ALL_CHOICES, so the 1 expected below is settled by stage 0 and
    // not copied from the host.
    EXPECT_EQ(host.httype, A);
    ComSetting s = Normalised(host);
    // clang-format off
    ExpectAll(s, {
        {F(httype), 1},
        {F(comset.port), 1}, {F(comset.baud), 1}, {F(comset.mode), 2},
        {F(comset.sendcod), 1}, {F(comset.crctype), 1}, {F(comset.protocol), 1},
        {F(comset_perm.port), A}, {F(comset_perm.baud), 1}, {F(comset_perm.mode), A},
        {F(comset_perm.sendcod), A}, {F(comset_perm.crctype), 1}, {F(comset_perm.protocol), A},
        {F(direct), 1},
        {F(filetype), 16}, {F(filetype_perm), 112},
        {F(foldfile), 1}, {F(fileext_perm), 4144},
        {F(itemedit), 1},
        {F(edittbl.nametype), 1}, {F(edittbl.nametype_perm), 1},
        {F(csv.withtitle), 1}, {F(csv.withtitle_perm), 1},
        {F(csv.openmode), 1}, {F(csv.textsep), 1}, {F(csv.textquote), 1},
        {F(xls.spsheet), 1}, {F(xls.shselect), 1},
        {F(ht_fname_edit), 2},
        {F(filename_edit), 1}, {F(dataitem_edit), 1}, {F(selcnt_edit), 1},
        {F(xls.tmplatename_edit), 1}, {F(mdb.tablename_edit), 1},
        {F(selcnt), 30},
    });
    // clang-format on
    EXPECT_STREQ(s.filename, "Redez8000.CSV");
}

// A mask of 0 fixes a choice to one value, so each choice's mask here equals its value: the file
// type is 16 with mask 16, where the default record has 112. The extension mask is not narrowed
// this way and stays 4144. The edit flags become 2, and selcnt is raised from 0 to its minimum of
// 1.
TEST(NormaliseSetting, ZeroedRecordAfterStageZero) {
    ComSetting s = Normalised(Disabled());
    // clang-format off
    ExpectAll(s, {
        {F(httype), 1}, {F(httype_perm), 1},
        {F(comset.mode), 2}, {F(comset_perm.mode), 2},
        {F(comset.port), 1}, {F(comset_perm.port), 1},
        {F(comset.baud), 1}, {F(comset_perm.baud), 1},
        {F(comset.sendcod), 1}, {F(comset_perm.sendcod), 1},
        {F(comset.crctype), 1}, {F(comset_perm.crctype), 1},
        {F(comset.protocol), 1}, {F(comset_perm.protocol), 1},
        {F(direct), 1}, {F(direct_perm), 1},
        {F(filetype), 16}, {F(filetype_perm), 16},
        {F(itemedit), 2}, {F(itemedit_perm), 2},
        {F(foldfile), 1}, {F(foldfile_perm), 1},
        {F(edittbl.nametype), 1}, {F(edittbl.nametype_perm), 1},
        {F(csv.withtitle), 1}, {F(csv.withtitle_perm), 1},
        {F(csv.openmode), 1}, {F(csv.openmode_perm), 1},
        {F(csv.textsep), 1}, {F(csv.textsep_perm), 1},
        {F(csv.textquote), 1}, {F(csv.textquote_perm), 1},
        {F(xls.xls_type), 1}, {F(xls.xls_type_perm), 1},
        {F(xls.spsheet), 1}, {F(xls.spsheet_perm), 1},
        {F(xls.shselect), 1}, {F(xls.shselect_perm), 1},
        {F(mdb.mdb_type), 1}, {F(mdb.mdb_type_perm), 1},
        {F(ht_fname_edit), 2}, {F(filename_edit), 2}, {F(dataitem_edit), 2},
        {F(selcnt_edit), 2}, {F(xls.tmplatename_edit), 2}, {F(mdb.tablename_edit), 2},
        {F(selcnt), 1}, {F(fileext_perm), 4144},
        {F(xls.shselectitem), 1}, {F(xls.titlerow), 0}, {F(xls.startrow), 0},
    });
    // clang-format on
    EXPECT_STREQ(s.filename, "");
    // A zeroed host has empty texts and they stay empty; no default name is put in their place.
    EXPECT_STREQ(s.ht_fname, "");
    EXPECT_STREQ(s.mdb.tablename, "");
}

// Per-model presets: a field of the host's record changed, then what stage 0 makes of it.
struct ModelCase {
    const char *name;
    std::function<void(ComSetting &)> change;
    std::vector<Expect> expected;
};

// Each case starts from a fresh enabled record, so whatever a row does not set is still open, and
// only the fields it lists are checked. Model 1 with mask 6 shows the rule: 6 is 2 + 4 and does
// not contain 1, so the lowest bit, 2, is taken. Mask 8 shares no bit with the known models, so
// both mask and value fall back to 1.
TEST(NormaliseSetting, ModelPresets) {
    // clang-format off
    const ModelCase cases[] = {
        {"no known model", [](ComSetting &s) { s.httype_perm = 8; },
         {{F(httype_perm), 1}, {F(httype), 1}}},
        {"RAV1000 offered only RS-232C",
         [](ComSetting &s) { s.httype = 2; s.comset.mode = 2; s.comset_perm.mode = A; },
         {{F(httype), 2}, {F(comset.mode), 1}, {F(comset_perm.mode), 1}}},
        {"VAZ2600 likewise", [](ComSetting &s) { s.httype = 4; },
         {{F(httype), 4}, {F(comset.mode), 1}, {F(comset_perm.mode), 1}}},
        {"Redez8000 mask 0 fixes the host's choice",
         [](ComSetting &s) { s.httype = 1; s.comset.mode = 2; s.comset_perm.mode = 0; },
         {{F(comset.mode), 2}, {F(comset_perm.mode), 2}}},
        {"Redez8000 mask 0 with RS-232C",
         [](ComSetting &s) { s.httype = 1; s.comset.mode = 1; s.comset_perm.mode = 0; },
         {{F(comset.mode), 1}, {F(comset_perm.mode), 1}}},
        {"host's model mask 0 takes the model",
         [](ComSetting &s) { s.httype = 4; s.httype_perm = 0; },
         {{F(httype), 4}, {F(httype_perm), 4}}},
        {"model outside the mask takes the mask's lowest",
         [](ComSetting &s) { s.httype = 1; s.httype_perm = 6; },
         {{F(httype), 2}, {F(httype_perm), 6}}},
        {"a port bit no row has survives an ALL_CHOICES preset",
         [](ComSetting &s) { s.comset.port = 256; s.comset_perm.port = 256 | 4; },
         {{F(comset.port), 256}, {F(comset_perm.port), 260}}},
        {"baud 38400 is never offered",
         [](ComSetting &s) { s.comset.baud = 2; s.comset_perm.baud = A; },
         {{F(comset.baud), 1}, {F(comset_perm.baud), 1}}},
    };
    // clang-format on
    for (const ModelCase &c : cases) {
        // Names the case in each failure message, since the loop reports the same source line for
        // all of them.
        SCOPED_TRACE(c.name);
        ComSetting host = Enabled();
        c.change(host);
        ExpectAll(Normalised(host), c.expected);
    }
}

// Model, direction and file type together select the preset; the numbers in a row are the values
// put into the host's record before stage 0.
struct TransferCase {
    const char *name;
    int32_t httype, direct, filetype;
    std::vector<Expect> expected;
};

// Direction 2 permits file types 115 = 112 + 2 + 1, while direction 1 permits 112 only. So type 1
// is kept for a download, but for an upload 1 & 112 is 0 and the lowest permitted type, 16,
// replaces it. The extension mask follows the resulting type: 4144 for that 16, but 64 for type
// 64.
TEST(NormaliseSetting, TransferPresets) {
    // clang-format off
    const TransferCase cases[] = {
        {"program for VAZ2600 (.HEX)", 4, 2, 1,
         {{F(filetype), 1}, {F(fileext_perm), 2}, {F(ht_fname_edit), 1},
          {F(dataitem_edit), 2}, {F(itemedit), 2}, {F(itemedit_perm), 2}}},
        {"program for RAV1000 (.HEX)", 2, 2, 1, {{F(fileext_perm), 2}}},
        {"program for Redez8000 (.SYN)", 1, 2, 1,
         {{F(filetype), 1}, {F(fileext_perm), 1}, {F(ht_fname_edit), 2}}},
        {"download menu", 1, 2, 2,
         {{F(filetype), 2}, {F(fileext_perm), 4}, {F(foldfile_perm), 1}, {F(csv.openmode), 2}}},
        {"download CSV", 1, 2, 16,
         {{F(filetype_perm), 115}, {F(csv.openmode), 2}, {F(csv.openmode_perm), 2},
          {F(csv.withtitle_perm), A}, {F(foldfile), 1}, {F(foldfile_perm), 1}}},
        {"upload Excel", 1, 1, 64,
         {{F(filetype), 64}, {F(fileext_perm), 64}, {F(edittbl.nametype_perm), A}}},
        {"upload offers no program: first permitted type", 1, 1, 1,
         {{F(filetype), 16}, {F(filetype_perm), 112}, {F(fileext_perm), 4144}}},
    };
    // clang-format on
    for (const TransferCase &c : cases) {
        SCOPED_TRACE(c.name);
        ComSetting host = Enabled();
        host.httype = c.httype;
        host.direct = c.direct;
        host.filetype = c.filetype;
        ExpectAll(Normalised(host), c.expected);
    }
}

// Values outside a range go to its nearest end: selcnt 1 to 30, shselectitem 1 to 99, titlerow 0
// to 99. The lower end of titlerow rises to 1 when a workbook's names are used as names.
TEST(NormaliseSetting, NumberLimits) {
    struct Case {
        const char *name;
        std::function<void(ComSetting &)> change;
        Expect expected;
    } const cases[] = {
        {"selcnt 0", [](ComSetting &s) { s.selcnt = 0; }, {F(selcnt), 1}},
        {"selcnt -7", [](ComSetting &s) { s.selcnt = -7; }, {F(selcnt), 1}},
        {"selcnt 31", [](ComSetting &s) { s.selcnt = 31; }, {F(selcnt), 30}},
        {"selcnt 12", [](ComSetting &s) { s.selcnt = 12; }, {F(selcnt), 12}},
        {"shselectitem 0", [](ComSetting &s) { s.xls.shselectitem = 0; }, {F(xls.shselectitem), 1}},
        {"shselectitem 250", [](ComSetting &s) { s.xls.shselectitem = 250; }, {F(xls.shselectitem), 99}},
        {"shselectitem 99", [](ComSetting &s) { s.xls.shselectitem = 99; }, {F(xls.shselectitem), 99}},
        {"titlerow -3", [](ComSetting &s) { s.xls.titlerow = -3; }, {F(xls.titlerow), 0}},
        {"titlerow 120", [](ComSetting &s) { s.xls.titlerow = 120; }, {F(xls.titlerow), 99}},
        {"titlerow 0 with names used as names",
         [](ComSetting &s) {
             s.xls.titlerow = 0;
             // File type 64 is needed for the name type below to survive: with it the name type
             // mask is open, whereas type 16 offers only name type 1 and would turn the 2 back
             // into 1.
             s.filetype = 64;
             s.edittbl.nametype = 2;
         },
         {F(xls.titlerow), 1}},
        {"titlerow 0 with display-only names",
         [](ComSetting &s) {
             s.xls.titlerow = 0;
             s.filetype = 64;
             // The one difference from the case before: with name type 1 no title row is required,
             // and 0 stands.
             s.edittbl.nametype = 1;
         },
         {F(xls.titlerow), 0}},
        {"startrow is not limited", [](ComSetting &s) { s.xls.startrow = 500; }, {F(xls.startrow), 500}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ComSetting host = Enabled();
        c.change(host);
        ExpectAll(Normalised(host), {c.expected});
    }
}

// The stages run on one working record in turn, so each step builds on the one before. The model
// set for stage 1 is still in force when stage 3 looks up the program's extension.
TEST(NormaliseSetting, LaterStagesWorkOnTheWorkingRecord) {
    ComSetting host = Enabled();
    // A number unlike the 3 written into the working record later, so the test can tell which of
    // the two records stage 1 read.
    host.xls.titlerow = 7;
    ComSetting work = Normalised(host);

    ComSetting before = work;
    NormaliseSetting(4, &host, &work);
    EXPECT_EQ(std::memcmp(&before, &work, sizeof work), 0) << "stage 4 changes nothing";

    // Model change as the line settings dialog makes it: stage 1 re-derives the line settings
    // and everything after them for VAZ2600.
    work.httype = 4;
    work.xls.titlerow = 3;
    NormaliseSetting(1, &host, &work);
    // Model 4 allows line mode 1 only; the default record had mode 2 before the change.
    EXPECT_EQ(work.comset.mode, 1);
    EXPECT_EQ(work.comset_perm.mode, 1);
    EXPECT_EQ(work.xls.titlerow, 7) << "the host's value returns";

    // Direction change to download: the file type keeps 16, the append mode goes.
    work.direct = 2;
    NormaliseSetting(2, &host, &work);
    // 115 contains 16, so the file type survives the change of direction. The open mode has to
    // move from 1 to 2, the one mode a download is offered.
    EXPECT_EQ(work.filetype_perm, 115);
    EXPECT_EQ(work.csv.openmode, 2);

    // File type change to program: the VAZ2600 program row.
    work.filetype = 1;
    NormaliseSetting(3, &host, &work);
    // The 2 depends on the model as well: for model 1 the same file type gives 1.
    EXPECT_EQ(work.fileext_perm, 2);
}

TEST(NormaliseSetting, SameRecordAsHostAndWork) {
    ComSetting host = Enabled();
    // The reference result has to be made first, because the next call overwrites the host's
    // record with its own output.
    ComSetting separate = Normalised(host);
    // With one record in both roles, a stage that wrote a field before reading the host's value
    // for it would work from its own output and differ from the reference.
    NormaliseSetting(0, &host, &host);
    EXPECT_EQ(std::memcmp(&separate, &host, sizeof host), 0);
}

// A host record whose texts fill their fields without a NUL (here every byte 'Z'): the working
// record's texts end inside their fields, cut there, and nothing beyond the record is read.
TEST(NormaliseSetting, TextsWithoutTheirEndAreEndedInsideTheirFields) {
    ComSetting host;
    // The fill reaches the numbers too, so the choices and limits also start from values no preset
    // knows.
    std::memset(&host, 'Z', sizeof host);
    const ComSetting work = Normalised(host);
    // The exact length is what shows the cut: a field left without its NUL would let strlen run on
    // into the bytes after it and give more than the size less one.
    EXPECT_EQ(std::strlen(work.ht_fname), sizeof work.ht_fname - 1);
    EXPECT_EQ(std::strlen(work.filename), sizeof work.filename - 1);
    // Index 29 is the thirtieth item name, in step with the upper limit of 30 for selcnt.
    EXPECT_EQ(std::strlen(work.edittbl.itname[29]), sizeof work.edittbl.itname[29] - 1);
    EXPECT_EQ(std::strlen(work.xls.tmplatename), sizeof work.xls.tmplatename - 1);
    EXPECT_EQ(std::strlen(work.mdb.dsn), sizeof work.mdb.dsn - 1);
    EXPECT_EQ(std::strlen(work.mdb.pwd), sizeof work.mdb.pwd - 1);
}

// The masks are combined bit by bit. In the row with 112 and 3 they share no bit, so the value 16
// becomes the whole mask. In the row with 6 the value 1 is not contained in 2 + 4, so the lowest
// bit, 2, is chosen. In the row with 115 the value 64 is one of its bits and is kept.
TEST(RestrictChoice, Table) {
    struct Case {
        int32_t P, H, PV, V;
        int32_t mask, value;
    } const cases[] = {
        {A, A, 1, A, A, 1},         // everything open: lowest alternative
        {A, 0, 1, 2, 2, 2},         // host mask 0: fixed to the working value
        {A, 0, 1, 0, 1, 1},         // host mask 0 and no value: the preset's value
        {1, 0, 1, 2, 1, 1},         // the preset forbids the working value
        {A, 6, 2, 1, 6, 2},         // value outside the host's mask: the mask's lowest
        {115, A, 16, 64, 115, 64},  // permitted value kept
        {112, 3, 16, 1, 16, 16},    // no overlap of masks: the preset's value
        {A, 0, A, 0, 1, 1},         // preset value ALL_CHOICES: its lowest bit
    };
    for (const Case &c : cases) {
        // The value goes in as the current choice and comes back as the result, so it is set
        // afresh from the row each time.
        int32_t mask = -1, value = c.V;
        RestrictChoice(c.P, c.H, c.PV, &mask, &value);
        // The four inputs are printed because the rows have no names of their own to tell them
        // apart.
        EXPECT_EQ(mask, c.mask) << c.P << " " << c.H << " " << c.PV << " " << c.V;
        EXPECT_EQ(value, c.value) << c.P << " " << c.H << " " << c.PV << " " << c.V;
    }
}

TEST(SetEnableDisable, NullRecords) {
    EXPECT_EQ(RukHTComSetEnable(nullptr), nullptr);
    RukHTComSetDisable(nullptr);  // does nothing, does not crash
    ComSetting s = Disabled();
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(&s);
    // ASSERT stops at the first byte that is not zero and prints its offset, instead of reporting
    // every byte of the record. Looking at bytes also covers texts and any padding.
    for (size_t i = 0; i < sizeof s; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

}  // namespace
}  // namespace rukht
