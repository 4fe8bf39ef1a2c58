// The parameter checks of the CSV and menu transfers: each refusal, in order, before the line
// is opened and without touching the status block beyond result and message.
#include <gtest/gtest.h>

#include <string>

#include "RukHTCom.h"
#include "protocol/ht_status.h"
#include "support/transfer_fixture.h"

using namespace rukht::testing;

namespace {

// One refused call: what labels the trace, csv is the record passed in, and message is the exact
// status text expected back.
struct Check {
    const char *what;
    CsvSet csv;
    const char *message;
};

// COM8 mapped to a device that does not exist: a check that let the call through would end
// in HTE_OPEN.
ComSet Unreachable() {
    // Port 128 is 1 << 7, the bit for COM8, so this mapping and the port set below must stay in
    // step.
    RukHTSetPortDevice(8, "/nonexistent-rukht-tty");
    ComSet line = LineSettings();
    line.port = 128;
    return line;
}

// The transfer call is an argument here, so it has already finished when the body reads the status
// it left. The 0 expected from RukHTStatusGet means no transfer is still marked as running.
void ExpectRefused(int32_t result, const char *message) {
    char text[1024];
    int32_t status = 0, count = 0, total = 0;
    EXPECT_EQ(RukHTStatusGet(text, &status, &count, &total), 0);
    EXPECT_EQ(result, HTE_FAIL);
    EXPECT_EQ(status, HTE_FAIL);
    EXPECT_EQ(count, 41);  // untouched
    EXPECT_EQ(total, 42);
    EXPECT_STREQ(text, message);
}

// Run this before each refused call: ExpectRefused looks for 41 and 42, values that show whether
// the call wrote to the counters.
void Prime() {
    rukht::Status().count = 41;
    rukht::Status().total = 42;
}

TEST(ParameterChecks, UploadCsvInOrder) {
    // The second record has write mode, separator and quote all 0, yet the separator's message
    // must win.
    const Check checks[] = {
        {"separator", CsvSettings(1, 2, 32, 1), "パラメータエラー：区切り文字が設定されていません"},
        {"separator first", CsvSettings(1, 0, 0, 0), "パラメータエラー：区切り文字が設定されていません"},
        {"write mode", CsvSettings(1, 4, 1, 1), "パラメータエラー：書き込みモードが設定されていません"},
        {"quote", CsvSettings(1, 1, 1, 8), "パラメータエラー：引用符が設定されていません"},
    };
    const ComSet line = Unreachable();
    for (const Check &c : checks) {
        SCOPED_TRACE(c.what);
        Prime();
        ExpectRefused(RukHTUploadCsv("", "x.CSV", &line, nullptr, &c.csv), c.message);
    }
    Prime();
    ExpectRefused(RukHTUploadCsv("", "x.CSV", &line, nullptr, nullptr),
                  "パラメータエラー：ＣＳＶ情報が設定されていません");
    // withtitle 0 passes the checks (the record then counts as absent).
    CsvSet absent = CsvSettings(0, 2, 1, 1);
    // HTE_OPEN shows the call got past the checks and as far as the port.
    EXPECT_EQ(RukHTUploadCsv("", "x.CSV", &line, nullptr, &absent), HTE_OPEN);
}

TEST(ParameterChecks, DownloadCsvInOrder) {
    // Each record also breaks later checks: the first has separator 0 and quote 0 but must report
    // the title, the second has quote 0 but must report the separator. The third has write mode 0,
    // which must not be reported ahead of the quote.
    const Check checks[] = {
        {"title presence", CsvSettings(4, 2, 0, 0), "パラメータエラー：タイトル有無が指定されていません"},
        {"separator", CsvSettings(2, 2, 64, 0), "パラメータエラー：区切り文字が設定されていません"},
        {"quote", CsvSettings(1, 0, 16, 16), "パラメータエラー：引用符が設定されていません"},
    };
    const ComSet line = Unreachable();
    for (const Check &c : checks) {
        SCOPED_TRACE(c.what);
        Prime();
        ExpectRefused(RukHTDownloadCsv("", "", "x.CSV", &line, nullptr, &c.csv), c.message);
    }
    Prime();
    ExpectRefused(RukHTDownloadCsv("", "", "x.CSV", &line, nullptr, nullptr),
                  "パラメータエラー：ＣＳＶ情報が設定されていません");
}

TEST(ParameterChecks, NoLineSettingsIsRefusedNotDereferenced) {
    // A valid record, so the missing line settings are the only reason left to refuse.
    CsvSet csv = CsvSettings(1, 2, 1, 1);
    const char *message = "パラメータエラー：通信情報が設定されていません";
    Prime();
    ExpectRefused(RukHTUploadCsv("", "x", nullptr, nullptr, &csv), message);
    Prime();
    ExpectRefused(RukHTDownloadCsv("", "", "x", nullptr, nullptr, &csv), message);
    Prime();
    ExpectRefused(RukHTDownloadMenu("", "", "x", nullptr), message);
}

TEST(ParameterChecks, APortThatCannotOpenEndsWithHteOpen) {
    const ComSet line = Unreachable();
    char text[1024];
    int32_t result = 0;
    EXPECT_EQ(RukHTDownloadMenu("", "", "x.PDT", &line), HTE_OPEN);
    EXPECT_EQ(RukHTStatusGet(text, &result, nullptr, nullptr), 0);
    EXPECT_EQ(result, HTE_OPEN);
    // Position 0 means the message starts with the port name; the wording after it is left open.
    EXPECT_EQ(std::string(text).find("COM8"), 0u);
}

}  // namespace
