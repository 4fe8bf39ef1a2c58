// The Excel exports themselves: their parameter checks, and a workbook library that is missing
// or lacks an entry point, both of which end the call before the line is opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RukHTCom.h"
#include "platform/library_loader.h"
#include "store/workbook_library.h"
#include "support/sim_port.h"
#include "book_files.h"
#include "transfer_runs.h"

using rukht::testing::SimPort;

namespace rukht_test {
namespace {

// What one export call left behind: its return value and the status message read right after it.
struct Call {
    int32_t result;
    std::string message;
};

// The export runs while the argument is evaluated, so the status read here is that of the call
// just made. Wrap each call on its own, before the next one replaces the message.
Call Finished(int32_t result) {
    char message[1024] = "";
    RukHTStatusGet(message, nullptr, nullptr, nullptr);
    return {result, message};
}

// The override belongs to the whole process, so it is cleared after each test.
class WorkbookExports : public ::testing::Test {
  protected:
    void TearDown() override { rukht::OverrideRuntimeLibrary("XlsCrt2.DLL", nullptr); }
    TempFolder folder;
};

TEST_F(WorkbookExports, MissingLibraryFailsBeforeTheLineIsOpened) {
    // The simulated terminal waits for "VOL", so anything the exports sent would show up in
    // HostBytes.
    SimPort port("expect VOL\n");
    ComSet line = LineSettings();
    XlsSet xls = MakeXlsSet();
    const std::string missingEntry = std::string(BUILD_DIR) + "/libXlsMissingEntry.so";
    for (const std::string &library : {std::string(), missingEntry}) {
        SCOPED_TRACE(library);
        rukht::OverrideRuntimeLibrary("XlsCrt2.DLL", library.c_str());
        Call upload = Finished(RukHTUploadXls(folder.path().c_str(), "x.xls", &line, nullptr, &xls));
        EXPECT_EQ(upload.result, HTE_FAIL);
        EXPECT_EQ(upload.message, "必要なライブラリが見つかりません");
        Call download = Finished(RukHTDownloadXls("", folder.path().c_str(), "x.xls", &line, nullptr, &xls));
        EXPECT_EQ(download.result, HTE_FAIL);
        EXPECT_EQ(download.message, "必要なライブラリが見つかりません");
    }
    EXPECT_EQ(port.HostBytes(), "");  // the port was never opened
    // The upload must not leave a new workbook when it fails this early.
    EXPECT_FALSE(std::filesystem::exists(folder.File("x.xls")));
}

TEST_F(WorkbookExports, LineThatCannotBeOpenedReleasesTheLibrary) {
    RukHTSetPortDevice(8, "/nonexistent-rukht-tty");
    ComSet line = LineSettings();
    // Ports are given as bits: COM1 is 1, COM8 is 1 << 7 = 128.
    line.port = 128;  // COM8
    XlsSet xls = MakeXlsSet();
    EXPECT_EQ(RukHTUploadXls(folder.path().c_str(), "x.xls", &line, nullptr, &xls), HTE_OPEN);
    // The library is bound before the line is opened, so this failure has to release it again.
    EXPECT_FALSE(rukht::WorkbookLibraryBound());
    EXPECT_EQ(RukHTDownloadXls("", folder.path().c_str(), "x.xls", &line, nullptr, &xls), HTE_OPEN);
    EXPECT_FALSE(rukht::WorkbookLibraryBound());
    EXPECT_FALSE(std::filesystem::exists(folder.File("x.xls")));
    // The teardown does not restore the port device; a null path does it here.
    RukHTSetPortDevice(8, nullptr);
}

TEST_F(WorkbookExports, ParameterChecks) {
    // Without the library a call that passes its checks ends before the line is opened.
    rukht::OverrideRuntimeLibrary("XlsCrt2.DLL", "");
    // Getting this message means that the parameters were accepted, since the library is looked
    // for after the checks.
    const std::string passed = "必要なライブラリが見つかりません";
    EditTbl names = MakeEditTbl(2, {"a"}, {1});
    EditTbl numbers = MakeEditTbl(1, {}, {1});
    // Starts from settings that pass and changes them for one case, so that a message can be
    // traced to that change.
    auto with = [](auto change) {
        XlsSet xls = MakeXlsSet();
        change(xls);
        return xls;
    };
    struct Case {
        const char *message;
        XlsSet xls;
        const EditTbl *table;
        // For these cases the download is expected to get past its checks and fail at the missing
        // library instead.
        bool uploadOnly;  // the download makes no sheet checks
    };
    const Case cases[] = {
        {"パラメータエラー：ＸＬＳのバージョンが設定されていません", with([](XlsSet &x) { x.xls_type = 4; }), nullptr,
         false},
        {"パラメータエラー：シート分けが設定されていません", with([](XlsSet &x) { x.spsheet = 0; }), nullptr, true},
        {"パラメータエラー：シート選択方法が設定されていません", with([](XlsSet &x) {
             // The selection fields are tested with spsheet 2, as the default of MakeXlsSet is 1.
             x.spsheet = 2;
             x.shselect = 4;
         }),
         nullptr, true},
        {"パラメータエラー：シートの項目番号が設定されていません", with([](XlsSet &x) {
             x.spsheet = 2;
             x.shselectitem = 0;
         }),
         nullptr, true},
        {"パラメータエラー：タイトル行が設定されていません", with([](XlsSet &x) { x.titlerow = 0; }), &names, false},
        {"パラメータエラー：開始行が設定されていません", with([](XlsSet &x) { x.startrow = 0; }), nullptr, false},
        {"", with([](XlsSet &x) { x.titlerow = 0; }), &numbers, false},  // nametype 1: no title row needed
    };
    ComSet line = LineSettings();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // An empty message marks a case that passes. Titlerow 0 is refused with the table of names
        // but accepted with the table of numbers, because only names are looked up in a title row.
        const std::string expected = c.message[0] != '\0' ? c.message : passed;
        Call upload = Finished(RukHTUploadXls("", "x.xls", &line, c.table, &c.xls));
        EXPECT_EQ(upload.result, HTE_FAIL);
        EXPECT_EQ(upload.message, expected);
        Call download = Finished(RukHTDownloadXls("", "", "x.xls", &line, c.table, &c.xls));
        EXPECT_EQ(download.result, HTE_FAIL);
        // The result is HTE_FAIL whether a check or the library stopped the call, so the message
        // alone tells them apart.
        EXPECT_EQ(download.message, c.uploadOnly ? passed : expected);
    }
    // Null settings are tried apart from the table, whose cases hold an XlsSet by value and cannot
    // express a null pointer.
    const Call none[] = {Finished(RukHTUploadXls("", "x.xls", &line, nullptr, nullptr)),
                         Finished(RukHTDownloadXls("", "", "x.xls", &line, nullptr, nullptr))};
    for (const Call &call : none) {
        EXPECT_EQ(call.result, HTE_FAIL);
        EXPECT_EQ(call.message, "パラメータエラー：ＸＬＳ情報が設定されていません");
    }
}

}  // namespace
}  // namespace rukht_test
