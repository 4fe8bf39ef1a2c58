// The configured run: which one transfer a record calls and with which arguments, the rows
// that call nothing, the progress arithmetic, and the dialog's callback installed for the run
// only.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "RukHTCom.h"
#include "protocol/ht_status.h"
#include "ui/configured_run.h"
#include "ui/control_ids.h"
#include "support/dialog_fixture.h"
#include "ui/front_end.h"

using namespace rukht;
using namespace rukht::testing;
using namespace rukht::ui;

namespace {

// What the recording transfers saw.
struct Call {
    std::string name, first, second, third;
    const ComSet *comSet = nullptr;
    const EditTbl *table = nullptr;
    const void *store = nullptr;
};
Call g_call;

std::string Text(const char *text) { return text ? text : "(null)"; }

template <typename Store>
int32_t RUKHT_CALL Record(const char *name, const char *a, const char *b, const char *c, const ComSet *comSet,
                          const EditTbl *table, const Store *store) {
    g_call = Call{name, Text(a), Text(b), Text(c), comSet, table, store};
    return 7;
}

#define UPLOAD(fn, Store)                                                                       \
    [](const char *a, const char *b, const ComSet *l, const EditTbl *t, const Store *s) RUKHT_CALL { \
        return Record(fn, a, b, nullptr, l, t, s);                                               \
    }
#define DOWNLOAD(fn, Store)                                                                                    \
    [](const char *a, const char *b, const char *c, const ComSet *l, const EditTbl *t, const Store *s) RUKHT_CALL { \
        return Record(fn, a, b, c, l, t, s);                                                                    \
    }
#define PLAIN(fn)                                                                    \
    [](const char *a, const char *b, const char *c, const ComSet *l) RUKHT_CALL {     \
        return Record<void>(fn, a, b, c, l, nullptr, nullptr);                        \
    }

const TransferCalls kRecorders{
    UPLOAD("UploadCsv", CsvSet),     UPLOAD("UploadMdb", MdbSet),     UPLOAD("UploadXls", XlsSet),
    PLAIN("DownloadMenu"),           DOWNLOAD("DownloadCsv", CsvSet), DOWNLOAD("DownloadMdb", MdbSet),
    DOWNLOAD("DownloadXls", XlsSet), PLAIN("DownloadProgSyn"),        PLAIN("DownloadProgHex"),
};

ComSetting Record(int32_t direct, int32_t filetype) {
    ComSetting s = HostRecord();
    s.direct = direct;
    s.filetype = filetype;
    s.httype = 1;
    s.foldfile = 1;
    s.itemedit = 1;
    s.edittbl.out_itno[0] = 2;
    std::strcpy(s.filename, "/data/STOCK.CSV");
    std::strcpy(s.ht_fname, "MASTER");
    return s;
}

struct DispatchCase {
    int32_t direct, filetype, httype, foldfile, itemedit;
    const char *call;  // null: nothing called, 2048
    const char *first, *second;
};

TEST(DispatchConfigured, OneTransferPerDirectionAndKindWithItsArguments) {
    const DispatchCase cases[] = {
        {1, 16, 1, 1, 1, "UploadCsv", "", "/data/STOCK.CSV"},
        {1, 32, 1, 1, 1, "UploadMdb", "", "/data/STOCK.CSV"},
        {1, 64, 1, 1, 1, "UploadXls", "", "/data/STOCK.CSV"},
        {1, 16, 1, 2, 1, "UploadCsv", "/data/STOCK.CSV", ""},  // a folder: the terminal names the file
        {2, 1, 1, 1, 1, "DownloadProgSyn", "MASTER", ""},
        {2, 1, 2, 1, 1, "DownloadProgHex", "MASTER", ""},
        {2, 1, 4, 1, 1, "DownloadProgHex", "MASTER", ""},
        {2, 2, 1, 1, 1, "DownloadMenu", "MASTER", ""},
        {2, 16, 1, 1, 1, "DownloadCsv", "MASTER", ""},
        {2, 32, 1, 1, 1, "DownloadMdb", "MASTER", ""},
        {2, 64, 1, 1, 2, "DownloadXls", "MASTER", ""},
        {1, 1, 1, 1, 1, nullptr, nullptr, nullptr},
        {1, 2, 1, 1, 1, nullptr, nullptr, nullptr},
        {2, 4, 1, 1, 1, nullptr, nullptr, nullptr},
        {0, 16, 1, 1, 1, nullptr, nullptr, nullptr},
        {3, 16, 1, 1, 1, nullptr, nullptr, nullptr},
    };
    for (const DispatchCase &c : cases) {
        SCOPED_TRACE(::testing::Message() << "direct " << c.direct << " filetype " << c.filetype << " httype "
                                        << c.httype << " foldfile " << c.foldfile);
        ComSetting s = Record(c.direct, c.filetype);
        s.httype = c.httype;
        s.foldfile = c.foldfile;
        s.itemedit = c.itemedit;
        g_call = Call{};
        const int32_t result = DispatchConfigured(s, kRecorders);
        if (c.call == nullptr) {
            EXPECT_EQ(result, 2048);
            EXPECT_EQ(g_call.name, "");
            continue;
        }
        EXPECT_EQ(result, 7);
        EXPECT_EQ(g_call.name, c.call);
        EXPECT_EQ(g_call.first, c.first);
        EXPECT_EQ(g_call.second, c.second);
        EXPECT_EQ(g_call.comSet, &s.comset);
        if (c.direct == 2) {
            EXPECT_EQ(g_call.third, "/data/STOCK.CSV");
        }
        const bool withTable = g_call.name.find("Prog") == std::string::npos && g_call.name != "DownloadMenu";
        if (withTable) {
            EXPECT_EQ(g_call.table, c.itemedit == 1 ? &s.edittbl : nullptr);
        }
        if (g_call.name.find("Csv") != std::string::npos) {
            EXPECT_EQ(g_call.store, &s.csv);
        }
        if (g_call.name.find("Mdb") != std::string::npos) {
            EXPECT_EQ(g_call.store, &s.mdb);
        }
        if (g_call.name.find("Xls") != std::string::npos) {
            EXPECT_EQ(g_call.store, &s.xls);
        }
    }
}

TEST(DispatchConfigured, OnlyItemEditingOneHandsOverTheItemTable) {
    for (int32_t itemedit : {0, 2, 3}) {
        ComSetting s = Record(1, 16);
        s.itemedit = itemedit;  // 3 has bit 1 but is not 1
        g_call = Call{};
        DispatchConfigured(s, kRecorders);
        EXPECT_EQ(g_call.table, nullptr) << itemedit;
    }
}

TEST(ProgressPercent, TruncatesTowardZeroAndLeavesTheBarWithoutCountOrTotal) {
    struct Case { int32_t count, total; int percent; };
    const Case cases[] = {{1, 3, 33}, {2, 3, 66}, {3, 3, 100}, {5, 3, 166}, {1, 1000, 0},
                          {0, 3, -1}, {2, -1, -1}, {2, 0, -1}};
    for (const Case &c : cases) EXPECT_EQ(ProgressPercent(c.count, c.total), c.percent) << c.count << "/" << c.total;
}

int g_hostCalls = 0;
void RUKHT_CDECL HostCallback(const char *, int32_t, int32_t, int32_t) { ++g_hostCalls; }

// Inside the open main dialog: the run's callback writes the status text and moves the bar;
// a run that names no transfer leaves both alone; every run puts the host's callback back.
TEST(RunConfigured, ProgressFollowsTheRunAndTheCallbackBeforeComesBack) {
    DialogScript script;
    UnopenablePort port;
    SetProgressCallback(HostCallback);
    g_hostCalls = 0;
    script.On("RukHtComDlg", [](HeadlessDialog &d) {
        RunProgress("レコード 1 / 3 件", 0, 1, 3);
        EXPECT_EQ(d.Text(main_ids::kStatusText), "レコード 1 / 3 件");
        EXPECT_EQ(d.Progress(main_ids::kProgress), 33);
        RunProgress("no count", 0, 0, 3);
        RunProgress("no total", 0, 2, -1);
        EXPECT_EQ(d.Text(main_ids::kStatusText), "no total");
        EXPECT_EQ(d.Progress(main_ids::kProgress), 33);
        RunProgress("past the total", 0, 5, 3);
        EXPECT_EQ(d.Progress(main_ids::kProgress), 100);  // 166 shows as full

        ComSetting &w = WorkingSetting();
        w.direct = 1;
        w.filetype = 2;  // a menu upload: nothing to call
        RunProgress("before", 0, 1, 2);
        EXPECT_EQ(RunConfigured(), 2048);
        EXPECT_EQ(d.Text(main_ids::kStatusText), "before");
        EXPECT_EQ(d.Progress(main_ids::kProgress), 0);
        EXPECT_EQ(Status().callback, HostCallback);

        w.direct = 2;
        w.filetype = 16;
        std::strcpy(w.filename, "/nonexistent/file.csv");
        EXPECT_LT(RunConfigured(), 0);
        EXPECT_NE(d.Text(main_ids::kStatusText), "before");  // the failed transfer's own words
        EXPECT_EQ(Status().callback, HostCallback);
    });
    ComSetting host = HostRecord();
    RukHTComFunc(&host);
    EXPECT_EQ(g_hostCalls, 0);  // the dialog's runs never reached the host's callback
    SetProgressCallback(nullptr);
}

}  // namespace
