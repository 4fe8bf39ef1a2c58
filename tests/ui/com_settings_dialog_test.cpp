// The communication settings dialog: lists of the permitted choices, a change of model
// re-derived from the presets at once, "OK" storing the seven choices, "キャンセル" keeping
// only the change of model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RukHTCom.h"
#include "support/dialog_fixture.h"
#include "ui/front_end.h"

using namespace rukht;
using namespace rukht::testing;
using namespace rukht::ui;

namespace {

constexpr int kModel = 1006, kPort = 1000, kMode = 1005, kBaud = 1001, kCrc = 1003, kSendCode = 1002, kProtocol = 1004,
              kOk = 1035;
using Texts = std::vector<std::string>;

// Opens the communication settings from the main dialog on `host`, where `act` plays the user.
void InComSettings(ComSetting *host, const DialogAct &act) {
    DialogScript script;
    script.On("RukHtComDlg", [](HeadlessDialog &d) { d.Press(1012); });
    script.On("ComPropertiesDlg", act);
    RukHTComFunc(host);
}

TEST(ComSettingsDialog, ListsOfferWhatTheMasksAllowAndOkStoresTheChoices) {
    ComSetting host = HostRecord();
    DialogScript script;
    script.On("RukHtComDlg", [](HeadlessDialog &d) {
        WorkingSetting().comset_perm.crctype = 3;  // the presets offer type 1 alone
        d.Press(1012);
    });
    script.On("ComPropertiesDlg", [](HeadlessDialog &d) {
        EXPECT_TRUE(d.Centred());
        EXPECT_EQ(d.Entries(kModel), (Texts{"Ｍｏｄｅｌ８０００", "ＰＨＬ１０００", "ＰＨＬ２６００"}));
        EXPECT_EQ(d.Entries(kPort).size(), 8u);              // ALL_CHOICES offers every row
        EXPECT_EQ(d.Entries(kBaud), Texts{"１１５２００"});  // the default record's mask 1
        EXPECT_EQ(d.Entries(kCrc), (Texts{"タイプ１（標準）", "タイプ２"}));
        EXPECT_EQ(d.EntryValues(kPort), (std::vector<int32_t>{1, 2, 4, 8, 16, 32, 64, 128}));
        EXPECT_EQ(d.SelectedText(kMode), "ＲＳ２３２Ｃ");
        d.Choose(kPort, std::string("ＣＯＭ３"));
        d.Choose(kCrc, std::string("タイプ２"));
        d.Choose(kProtocol, std::string("シンプル"));
        d.Choose(kSendCode, std::string("ＥＮＱ送信"));
        d.PressEnter();  // neither stores nor closes
        EXPECT_FALSE(d.Ended());
        EXPECT_EQ(WorkingSetting().comset.crctype, 1);
        d.Press(kOk);
        EXPECT_EQ(d.EndValue(), 1);
    });
    RukHTComFunc(&host);
    EXPECT_EQ(host.comset.port, 4);
    EXPECT_EQ(host.comset.baud, 1);
    EXPECT_EQ(host.comset.crctype, 2);
    EXPECT_EQ(host.comset.protocol, 2);
    EXPECT_EQ(host.comset.sendcod, 2);
}

TEST(ComSettingsDialog, ChangingTheModelRefillsTheLineListsAndCancelKeepsIt) {
    ComSetting host = HostRecord();
    host.httype = 2;  // RAV1000: cable only
    host.comset.mode = 1;
    InComSettings(&host, [](HeadlessDialog &d) {
        EXPECT_EQ(d.Entries(kMode), Texts{"ＲＳ２３２Ｃ"});
        d.Choose(kPort, std::string("ＣＯＭ２"));
        d.Choose(kModel, std::string("Ｍｏｄｅｌ８０００"));
        EXPECT_EQ(d.Entries(kMode), (Texts{"ＲＳ２３２Ｃ", "ＩＲ－７０５"}));
        EXPECT_EQ(d.SelectedText(kMode), "ＲＳ２３２Ｃ");  // still permitted: kept
        EXPECT_EQ(d.SelectedText(kPort), "ＣＯＭ１");      // the list's choice was not stored
        EXPECT_EQ(WorkingSetting().httype, 1);
        EXPECT_EQ(WorkingSetting().comset_perm.mode & 3, 3);
        d.Choose(kBaud, 0);
        d.PressEscape();
        EXPECT_EQ(d.EndValue(), 2);
    });
    EXPECT_EQ(host.httype, 1);       // the change of model stays
    EXPECT_EQ(host.comset.port, 1);  // the list choices went
}

TEST(ComSettingsDialog, ACurrentValueOutsideTheListShowsTheFirstEntryAndOkStoresIt) {
    DialogScript script;
    ComSetting host = HostRecord();
    script.On("RukHtComDlg", [](HeadlessDialog &d) {
        ComSetting &w = WorkingSetting();
        w.comset_perm.port = 4 | 8;
        w.comset.port = 1;  // not offered
        w.comset_perm.crctype = 3;
        w.comset.crctype = 3;  // both offered rows match: the last is selected
        d.Press(1012);
    });
    script.On("ComPropertiesDlg", [](HeadlessDialog &d) {
        EXPECT_EQ(d.Entries(kPort), (Texts{"ＣＯＭ３", "ＣＯＭ４"}));
        EXPECT_EQ(d.Selected(kPort), 0);
        EXPECT_EQ(d.Selected(kCrc), 1);
        d.Press(kOk);
        EXPECT_EQ(WorkingSetting().comset.port, 4);
        EXPECT_EQ(WorkingSetting().comset.crctype, 2);
    });
    RukHTComFunc(&host);
}

}  // namespace
