// The one dispatcher: which one transfer a record calls and with which arguments, and the
// rows that call nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "RukHTCom.h"
#include "jobs/job_dispatch.h"
#include "support/job_fixture.h"

using namespace rukht;
using namespace rukht::testing;

namespace {

// What the recording transfers saw.
struct Call {
    // An empty name means nothing was called; assigning Call{} before a dispatch clears what an
    // earlier one left.
    std::string name, first, second, third;
    const ComSet *comSet = nullptr;
    const EditTbl *table = nullptr;
    const void *store = nullptr;
};
Call g_call;

// A std::string cannot be built from a null pointer, and the marker keeps a null argument apart
// from an empty one.
std::string Text(const char *text) { return text ? text : "(null)"; }

// Shared body of the recorders. It notes the addresses of the settings, not copies, so a test can
// check that the dispatcher handed over the members of the very record it was given.
template <typename Store>
int32_t RUKHT_CALL Record(const char *name, const char *a, const char *b, const char *c, const ComSet *comSet,
                          const EditTbl *table, const Store *store) {
    g_call = Call{name, Text(a), Text(b), Text(c), comSet, table, store};
    // Differs from the 2048 of a record that calls nothing, so a 7 from the dispatcher shows that
    // the transfer's own result came through.
    return 7;
}

// The lambdas capture nothing, so they convert to plain function pointers. An upload has no third
// text, and its recorder stores "(null)" there.
#define UPLOAD(fn, Store)                                                               \
    [](const char *a, const char *b, const ComSet *l, const EditTbl *t, const Store *s) \
        RUKHT_CALL { return Record(fn, a, b, nullptr, l, t, s); }
#define DOWNLOAD(fn, Store)                                                                            \
    [](const char *a, const char *b, const char *c, const ComSet *l, const EditTbl *t, const Store *s) \
        RUKHT_CALL { return Record(fn, a, b, c, l, t, s); }
// Store is given as void because it cannot be deduced from a bare nullptr.
#define PLAIN(fn)                                                    \
    [](const char *a, const char *b, const char *c, const ComSet *l) \
        RUKHT_CALL { return Record<void>(fn, a, b, c, l, nullptr, nullptr); }

// The entries are positional. The three PLAIN ones share a signature, so swapping them would still
// compile and only the recorded names would show it.
const TransferCalls kRecorders{
    UPLOAD("UploadCsv", CsvSet),     UPLOAD("UploadMdb", MdbSet),     UPLOAD("UploadXls", XlsSet),
    PLAIN("DownloadMenu"),           DOWNLOAD("DownloadCsv", CsvSet), DOWNLOAD("DownloadMdb", MdbSet),
    DOWNLOAD("DownloadXls", XlsSet), PLAIN("DownloadProgSyn"),        PLAIN("DownloadProgHex"),
};

// Builds the base record that the tests then vary field by field; its arguments tell it apart from
// the recorder of the same name.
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

// Each row sets five fields of a fresh record, dispatches it to the recorders and compares what
// they noted. In {1, 16, 1, 2, 1} foldfile 2 puts the path in the first argument and leaves the
// second empty; with foldfile 1 it is the other way round.
TEST(DispatchConfigured, OneTransferPerDirectionAndKindWithItsArguments) {
    const DispatchCase cases[] = {
        {1, 16, 1, 1, 1, "UploadCsv", "", "/data/STOCK.CSV"},
        {1, 32, 1, 1, 1, "UploadMdb", "", "/data/STOCK.CSV"},
        {1, 64, 1, 1, 1, "UploadXls", "", "/data/STOCK.CSV"},
        {1, 16, 1, 2, 1, "UploadCsv", "/data/STOCK.CSV", ""},  // a folder: the terminal names the file
        {1, 64, 1, 2, 1, "UploadXls", "/data/STOCK.CSV", ""},
        {1, 32, 1, 0, 1, "UploadMdb", "", "/data/STOCK.CSV"},  // any other foldfile: a file
        {1, 16, 1, 3, 1, "UploadCsv", "", "/data/STOCK.CSV"},
        {2, 1, 1, 1, 1, "DownloadProgSyn", "MASTER", ""},
        {2, 1, 2, 1, 1, "DownloadProgHex", "MASTER", ""},
        {2, 1, 4, 1, 1, "DownloadProgHex", "MASTER", ""},
        {2, 1, 3, 1, 1, "DownloadProgSyn", "MASTER", ""},  // bit 1 with another: Redez8000
        {2, 1, 0, 1, 1, "DownloadProgHex", "MASTER", ""},
        {2, 16, 1, 2, 1, "DownloadCsv", "MASTER", ""},  // foldfile is the uploads' alone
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
        // Without this a row that calls nothing would still see the call of the row before.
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
        // A download carries the file in its third argument; for an upload the path is already
        // checked through first or second.
        if (c.direct == 2) {
            EXPECT_EQ(g_call.third, "/data/STOCK.CSV");
        }
        // The program and menu recorders have no table parameter and note null whatever itemedit
        // says, so they are left out.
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

// A job's own file stands in the place of `filename`: a file, or for an upload with foldfile 2
// the folder the terminal names its file in; the rest of the call is the record's.
TEST(DispatchJob, TheJobsFileTakesThePlaceOfTheRecordsFileName) {
    const struct {
        int32_t direct, filetype, foldfile;
        const char *call, *first, *second, *third;
    } cases[] = {
        {1, 16, 1, "UploadCsv", "", "/srv/staged/upload.CSV", "(null)"},
        {1, 64, 1, "UploadXls", "", "/srv/staged/upload.CSV", "(null)"},
        {1, 32, 2, "UploadMdb", "/srv/staged/upload.CSV", "", "(null)"},
        {2, 16, 1, "DownloadCsv", "MASTER", "", "/srv/staged/upload.CSV"},
        {2, 2, 2, "DownloadMenu", "MASTER", "", "/srv/staged/upload.CSV"},
        {2, 1, 1, "DownloadProgSyn", "MASTER", "", "/srv/staged/upload.CSV"},
    };
    // Differs from the path in the base record, so finding it in the call proves the replacement.
    const std::string file = "/srv/staged/upload.CSV";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.call);
        ComSetting s = Record(c.direct, c.filetype);
        s.foldfile = c.foldfile;
        // Kept to show that the job's file is passed along without being written into the record.
        const ComSetting before = s;
        g_call = Call{};
        EXPECT_EQ(DispatchJob(s, file.c_str(), kRecorders), 7);
        EXPECT_EQ(g_call.name, c.call);
        EXPECT_EQ(g_call.first, c.first);
        EXPECT_EQ(g_call.second, c.second);
        EXPECT_EQ(g_call.third, c.third);
        EXPECT_EQ(g_call.comSet, &s.comset);
        EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
    }
    // Null: the record's own file name, as the configured run.
    ComSetting s = Record(1, 16);
    // No reset is needed here: the last row left second empty, so the path can only come from this
    // call.
    DispatchJob(s, nullptr, kRecorders);
    EXPECT_EQ(g_call.second, "/data/STOCK.CSV");
    // A file given by the job does not make a transfer: direct 0 still calls nothing.
    s.direct = 0;
    g_call = Call{};
    EXPECT_EQ(DispatchJob(s, file.c_str(), kRecorders), 2048);
    EXPECT_EQ(g_call.name, "");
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

}  // namespace
