// rukht upload and download with the other stores: Excel workbooks (--xls with the sheet and
// row options), read back by xlrd, and database tables (--db FILE --table NAME, or --dsn NAME)
// through the real unixODBC driver manager with SQLite's driver, checked with sqlite3.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/access_database.h"
#include "support/rukht_runner.h"

namespace {

using clitest::FileText;
using clitest::Folder;
using clitest::LineCount;
using clitest::WithoutEmptyItems;
using clitest::Outcome;
using clitest::RukhtApart;
using clitest::Sim;

// The terminal's sample records as it holds them (code page 932: りんご, みかん, バナナ).
const char kSample[] =
    "4901234567894,\x82\xE8\x82\xF1\x82\xB2,12\n4901234567900,\x82\xDD\x82\xA9\x82\xF1,30\n"
    "4901234567917,\x83o\x83i\x83i,7\n";

// The sheets of a workbook as xlrd reads them: "NAME:ROWS" per sheet, then the cell A1 of the
// first sheet.
std::string XlrdView(const std::string &book) {
    const std::string command =
        "/usr/bin/python3 -c \"import sys, xlrd; b = xlrd.open_workbook(sys.argv[1]); "
        "print(' '.join('%s:%d' % (s.name, s.nrows) for s in b.sheets() if s.nrows)); "
        "print(b.sheet_by_index(0).cell_value(0, 0))\" '" +
        book + "' 2>&1";
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    char buffer[1024];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    if (pipe != nullptr) pclose(pipe);
    return out;
}

Outcome Upload(const std::vector<std::string> &options) {
    Sim sim("upload=name=STOCK");  // its three sample records
    std::vector<std::string> arguments{"upload", "-q", "-d", sim.device()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    Outcome run = RukhtApart(arguments);
    EXPECT_EQ(sim.Finish(), 0);
    return run;
}

// Downloads with the options; what the terminal received.
std::string Download(const Folder &folder, const std::vector<std::string> &options, Outcome *run) {
    const std::string received = folder.File("received.txt");
    Sim sim("download=output=" + received);
    std::vector<std::string> arguments{"download", "-q", "-d", sim.device()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    *run = RukhtApart(arguments);
    EXPECT_EQ(sim.Finish(), 0);
    return FileText(received);
}

TEST(StoreOptions, WorkbookUploadAndDownload) {
    Folder folder;
    Outcome run = Upload({"--xls", "--folder", folder.path()});  // named by the terminal
    EXPECT_EQ(run.status, 0) << run.errors;
    // Numbers are stored as numbers.
    EXPECT_EQ(XlrdView(folder.File("STOCK.XLS")), "Sheet1:3\n4901234567894.0\n");

    Outcome sent;
    EXPECT_EQ(WithoutEmptyItems(Download(folder, {"--xls", folder.File("STOCK.XLS")}, &sent)), kSample);
    EXPECT_EQ(sent.status, 0) << sent.errors;
    EXPECT_EQ(sent.output, "result 0, 3 of 3 records\n");

    // One sheet per value of item 2, named by it; records from row 3, Excel 95.
    run = Upload({"--xls", "--sheet-by=2", "--sheet-names", "--start-row", "3", "--xls-format", "95",
                  folder.File("sheets.xls")});
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::string view = XlrdView(folder.File("sheets.xls"));
    EXPECT_NE(view.find(u8"りんご:3 みかん:3 バナナ:3"), std::string::npos) << view;
}

TEST(StoreOptions, DatabaseTableUploadAndDownload) {
    rukht_test::AccessDatabase database;  // points the driver manager at its own registration
    database.Sql("CREATE TABLE stock (code TEXT, name TEXT, qty TEXT);");
    Outcome run = Upload({"--db", database.path(), "--table=stock"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(database.Sql("SELECT count(*), max(code) FROM stock;"), "3|4901234567917\n");
    EXPECT_EQ(database.Sql("SELECT name FROM stock WHERE qty = '30';"), u8"みかん\n");

    Folder folder;
    Outcome sent;
    EXPECT_EQ(Download(folder, {"--db", database.path(), "--table", "stock", "--ht-name", "MASTER"}, &sent), kSample);
    EXPECT_EQ(sent.status, 0) << sent.errors;

    // The same table through a data source of the user's odbc.ini: the store connects to it.
    clitest::WriteFile(std::getenv("ODBCINI"),
                       "[stock]\nDriver = Microsoft Access Driver (*.mdb)\nDatabase = " + database.path() + "\n");
    Folder again;
    EXPECT_EQ(Download(again, {"--dsn=stock", "--table", "stock"}, &sent), kSample);
    EXPECT_EQ(sent.status, 0) << sent.errors;

    // A database file that is not there: the file with the reason, before the line is opened.
    const Outcome missing = RukhtApart(
        {"download", "-q", "-d", "/nonexistent-rukht-tty", "--db", again.File("none.mdb"), "--table", "stock"});
    EXPECT_EQ(missing.status, 5) << missing.errors;
    EXPECT_NE(missing.errors.find(again.File("none.mdb") + ": No such file or directory"), std::string::npos)
        << missing.errors;
    EXPECT_EQ(missing.errors.find("HTE_OPEN"), std::string::npos) << "the line was opened";
}

}  // namespace
