// The pieces of the program downloads that need no line: refusal messages, companion paths,
// and a missing installer library.
#include <gtest/gtest.h>

#include <cstring>

#include "RukHTCom.h"
#include "platform/library_loader.h"
#include "protocol/ht_status.h"
#include "transfer/prog_hex_download.h"
#include "transfer/prog_syn_download.h"

TEST(SynResultMessage, EveryRefusalHasItsMessageAndKeptResult) {
    struct Case {
        int32_t result;
        const char *message;
        int32_t kept;
    } cases[] = {
        {HTE_CANCEL, "ユーザーによる中断", HTE_CANCEL},
        {HTE_TIMEOUT, "タイムアウト", HTE_TIMEOUT},
        {HTE_FORMAT, "パケットフォーマットエラー", HTE_FORMAT},
        {HTE_CRC, "パケットＣＲＣエラー", HTE_CRC},
        {HTE_PACKET, "パケット例外エラー", HTE_PACKET},
        {HTR_NAK, "ハンドシェイク NAK受信", HTR_NAK},
        {HTR_BEL, "ハンドシェイク BEL受信", HTR_BEL},
        {HTR_FUL, "ハンドシェイク FUL受信<PDTメモリフル>", HTR_FUL},
        {HTR_CAN, "例外エラー", HTE_FAIL},
        {HTE_FAIL, "例外エラー", HTE_FAIL},
    };
    for (const Case &c : cases) {
        char message[128];
        EXPECT_EQ(rukht::SynResultMessage(c.result, message), c.kept);
        EXPECT_STREQ(message, c.message);
    }
}

TEST(SynCompanionPath, ExtensionReplacedOrAppended) {
    struct Case {
        const char *program;
        const char *companion;
    } cases[] = {
        {"/p/APP.SYN", "/p/APP.ini"},
        {"/p/APP", "/p/APP.ini"},
        {"/p.d/APP", "/p.d/APP.ini"},
        {"/p/APP.V1.SYN", "/p/APP.V1.ini"},
        // the second byte of "ソ" (0x83 0x5C) is no separator
        {"/p/ソ.SYN", "/p/ソ.ini"},
        // a lead byte before a byte that cannot end its character is a byte of its own: the
        // dot after it still begins the extension
        {"/p/A\x88.SYN", "/p/A\x88.ini"},
    };
    for (const Case &c : cases) {
        char out[64];
        ASSERT_TRUE(rukht::SynCompanionPath(c.program, out, sizeof out));
        EXPECT_STREQ(out, c.companion);
    }
    char small[8];
    EXPECT_FALSE(rukht::SynCompanionPath("/p/APP.SYN", small, sizeof small));
}

TEST(InstallerLibrary, MissingLibraryFailsBeforeAnythingElse) {
    rukht::OverrideRuntimeLibrary("HUDUTY.dll", "");
    rukht::HTStatus &status = rukht::Status();
    status.running = 0;
    status.count = 7;
    status.total = 9;
    ComSet line{1, 1, 1, 1, 1, 1};
    EXPECT_EQ(RukHTDownloadProgHex("HT", "", "APP.HEX", &line), HTE_FAIL);
    char message[1024];
    int32_t result, count, total;
    EXPECT_EQ(RukHTStatusGet(message, &result, &count, &total), 0);  // running untouched
    EXPECT_STREQ(message, "送受信ライブラリが見つかりません");
    EXPECT_EQ(result, HTE_FAIL);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(total, 9);
    EXPECT_FALSE(rukht::LoadInstaller());

    // A library without the installer's entry points is no installer either.
    rukht::OverrideRuntimeLibrary("HUDUTY.dll", "libm.so.6");
    EXPECT_FALSE(rukht::LoadInstaller());
    rukht::OverrideRuntimeLibrary("HUDUTY.dll", nullptr);
}
