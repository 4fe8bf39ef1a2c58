// rukht's own words and exit statuses, each command's table run in a Japanese and in an English
// locale: the words expected are read from the catalogue of that language (and the system's
// reasons from strerror in that locale), so that a test says which message, not what it says.
// Among them what is said before the line opens: a missing folder or file, a database whose
// driver, data source or table is not there (the simulated terminal's transcript stays empty),
// and a time-out said as one.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/access_database.h"
#include "support/message_catalogue.h"
#include "support/rukht_runner.h"

namespace {

using clitest::Filled;
using clitest::Folder;
using clitest::Outcome;
using clitest::RukhtApart;
using clitest::Sim;

struct Language {
    const char *catalogue;  // "ja", "en"
    const char *locale;     // its locale
};

void PrintTo(const Language &language, std::ostream *os) { *os << language.catalogue; }

class Messages : public ::testing::TestWithParam<Language> {
  protected:
    void SetUp() override {
        if (catalogue_.empty()) GTEST_SKIP() << "the build has no catalogues (no gettext tools)";
        if (clitest::SystemReason(ENOENT, GetParam().locale).empty())
            GTEST_SKIP() << "no locale " << GetParam().locale << " on this machine";
    }
    // A message of the catalogue, filled in as the program fills it.
    std::string Said(const char *english, const std::vector<std::string> &arguments = {}) const {
        return Filled(catalogue_.Text(english), arguments);
    }
    std::string T(const char *english) const { return catalogue_.Text(english); }
    std::string Reason(int code) const { return clitest::SystemReason(code, GetParam().locale); }
    // rukht in this test's language.
    Outcome Run(const std::vector<std::string> &arguments, std::vector<std::string> environment = {}) const {
        environment.push_back(std::string("LC_ALL=") + GetParam().locale);
        return RukhtApart(arguments, environment);
    }

    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::vector<std::string> said;          // on standard error, each
        std::vector<std::string> notSaid = {};  // on standard error, none
    };
    void RunCases(const std::vector<Case> &cases, const std::vector<std::string> &environment = {}) const {
        for (const Case &c : cases) {
            std::string line;
            for (const std::string &argument : c.arguments) line += " " + argument;
            SCOPED_TRACE("rukht" + line);
            const Outcome run = Run(c.arguments, environment);
            EXPECT_EQ(run.status, c.status) << run.errors;
            for (const std::string &text : c.said)
                EXPECT_NE(run.errors.find(text), std::string::npos) << text << "\n" << run.errors;
            for (const std::string &text : c.notSaid)
                EXPECT_EQ(run.errors.find(text), std::string::npos) << text << "\n" << run.errors;
        }
    }

    const clitest::MessageCatalogue catalogue_{GetParam().catalogue};
};

TEST_P(Messages, TheCommandLine) {
    RunCases({
        {{"upload", "--port=9"},
         2,
         {Said("%s: '%s' is not %s", {"--port", "9", T("a port 1..8")}),
          Said("usage: %s\n", {"rukht upload [OPTIONS] [FILE]"})}},
        {{"download", "--sep", "pipe", "x.csv"},
         2,
         {Said("%s: '%s' is not %s", {"--sep", "pipe", T("comma, tab, space, semicolon or none")})}},
        {{"download"}, 2, {T("no FILE given")}},
        {{"nonsense"}, 2, {Said("unknown command '%s'", {"nonsense"}), T("Try 'rukht help' for the commands.")}},
    });
    // help about help is the help, not an unknown command.
    const Outcome help = Run({"help", "--help"});
    EXPECT_EQ(help.status, 0) << help.errors;
    EXPECT_NE(help.output.find(T("commands:")), std::string::npos) << help.output;
    EXPECT_NE(help.output.find(T("receive the terminal's data file into a CSV file, workbook or database table")),
              std::string::npos)
        << help.output;
}

TEST_P(Messages, Settings) {
    Folder folder;
    const std::string missing = folder.File("missing.RHS"), job = folder.File("job.RHS");
    const std::string usage = Said("Try 'rukht help %s' for the options.\n", {"settings"});
    RunCases({
        // A file that is not there is no usage error: the system's reason, a status of its own.
        {{"settings", "show", missing},
         5,
         {Said("cannot read the settings file %s: %s", {missing, Reason(ENOENT)})},
         {usage}},
        {{"settings", "write", job, "--from", missing, "direct=1"},
         5,
         {Said("cannot read the settings file %s: %s", {missing, Reason(ENOENT)})},
         {usage}},
        // A value outside a field's choices, refused with the choices named.
        {{"settings", "write", job, "direct=7"},
         2,
         {Said("%s: %ld is none of its choices: %s (added together, several are offered; %s all)",
               {"direct", "7", "1 " + T("upload") + ", 2 " + T("download"), "2147483647"}),
          usage}},
        {{"settings", "write", job, "csv.textsep_perm=32"},
         2,
         {Said("%s: %ld is not a set of its choices: %s (added together; %s offers all)",
               {"csv.textsep_perm", "32",
                "1 " + T("comma") + ", 2 " + T("tab") + ", 4 " + T("space") + ", 8 " + T("semicolon") + ", 16 " +
                    T("none"),
                "2147483647"})}},
    });
    EXPECT_FALSE(std::filesystem::exists(job));
    ASSERT_EQ(Run({"settings", "write", job, "direct=3", "csv.textsep_perm=0"}).status, 0);  // bits of its choices
    const Outcome show = Run({"settings", "show", job});
    EXPECT_EQ(show.status, 0) << show.errors;
    EXPECT_NE(show.output.find("httype = " + Said("%s (ALL_CHOICES: every choice)", {"2147483647"}) + "\n"),
              std::string::npos)
        << show.output;
    EXPECT_NE(show.output.find("direct = 3\n"), std::string::npos) << show.output;
}

// A folder or file that is not there is said at once, by every command, with its path and the
// system's reason; the port (a device that does not exist either) is never tried.
TEST_P(Messages, MissingFoldersAndFilesAreSaidAtOnce) {
    Folder folder;
    const std::string gone = folder.File("gone"), job = folder.File("job.RHS");
    ASSERT_EQ(Run({"settings", "write", job, "direct=1", "filetype=16", "itemedit=2", "csv.openmode=2",
                   "filename=" + gone + "/out.csv"})
                  .status,
              0);
    const std::string nothingSent = T("nothing was sent: the line was not opened");
    const std::string notOpened = Said("cannot open COM%d (%s, %s bit/s, %s): %s", {"1", ""});
    const std::string inGone = Said("cannot use %s", {gone + "/: " + Reason(ENOENT)});
    RunCases({
        {{"demo", "--folder", gone},
         5,
         {Said("cannot write into the folder %s: %s", {gone, Reason(ENOENT)})},
         {T("upload: the terminal's STOCK file into STOCK.CSV")}},
        {{"upload", "-d", "/nonexistent-rukht-tty", "--folder", gone}, 5, {inGone, nothingSent}, {notOpened}},
        {{"upload", "-d", "/nonexistent-rukht-tty", gone + "/in.csv"}, 5, {inGone, nothingSent}, {notOpened}},
        {{"download", "-d", "/nonexistent-rukht-tty", gone + "/in.csv"},
         5,
         {Said("cannot use %s", {gone + "/in.csv: " + Reason(ENOENT)}), nothingSent},
         {notOpened}},
        {{"run", "-d", "/nonexistent-rukht-tty", job}, 5, {inGone, nothingSent}, {notOpened}},
        {{"run", gone + ".RHS"}, 5, {Said("cannot read the settings file %s: %s", {gone + ".RHS", Reason(ENOENT)})}},
        {{"dialog", gone + ".RHS"}, 5, {Said("cannot read the settings file %s: %s", {gone + ".RHS", Reason(ENOENT)})}},
    });
}

// The port that cannot be opened, in words: its device, rate and kind of line, the system's
// reason and what to try; the library's own status after them.
TEST_P(Messages, ThePortInWords) {
    Folder folder;
    clitest::WriteFile(folder.File("in.csv"), "A001,1\r\n");
    RunCases({{{"download", "-p", "2", "-d", "/nonexistent-rukht-tty", folder.File("in.csv")},
               3,
               {Said("cannot open COM%d (%s, %s bit/s, %s): %s",
                     {"2", "/nonexistent-rukht-tty", "115200", T("direct cable"), Reason(ENOENT)}),
                T("'rukht ports' lists the serial devices of this machine; --device names another"),
                Said("the library says %s: %s", {"HTE_OPEN", ""})}},
              {{"download", "-d", "/dev/null", "-b", "38400", "--adapter", folder.File("in.csv")},
               3,
               {Said("cannot open COM%d (%s, %s bit/s, %s): %s",
                     {"1", "/dev/null", "38400", T("through an RE-705 infrared adapter"), ""})}}});
}

// A serial device the user may not open: the group that may, and how to join it. (The root user
// opens any device: the case needs another user.)
TEST_P(Messages, ADeviceThatMayNotBeOpenedNamesItsGroup) {
    if (geteuid() == 0) GTEST_SKIP() << "root may open any device";
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string device = ptsname(master);
    ASSERT_EQ(chmod(device.c_str(), 0), 0);
    struct stat info {};
    ASSERT_EQ(stat(device.c_str(), &info), 0);
    const group *owner = getgrgid(info.st_gid);
    const std::string group = owner != nullptr ? owner->gr_name : "dialout";
    Folder folder;
    clitest::WriteFile(folder.File("in.csv"), "A001,1\r\n");
    RunCases(
        {{{"download", "-d", device, folder.File("in.csv")},
          3,
          {Said("cannot open COM%d (%s, %s bit/s, %s): %s", {"1", device, "115200", T("direct cable"), Reason(EACCES)}),
           Said("the members of the group %s may use %s: add your user to it (sudo usermod -aG %s $USER) and log "
                "in again",
                {group, device, group})}}});
    close(master);
}

// Given up on after --timeout: a time-out in the result line, the words and the exit status,
// and the terminal told to stop ("CAN": the simulated terminal then ends well).
TEST_P(Messages, ATimeOutIsATimeOut) {
    Folder folder;
    Sim sim("upload=ignore=all");
    const Outcome run = Run({"upload", "-t", "1", "-d", sim.device(), "--folder", folder.path()});
    EXPECT_EQ(run.status, 4) << run.errors;
    EXPECT_EQ(run.output, "result HTE_TIMEOUT, 0 records\n");
    const std::string timeout = Filled(catalogue_.Plural("no answer from the terminal for %d second", 1), {"1"});
    EXPECT_NE(run.errors.find(Said("%s (--timeout); the terminal was told to stop", {timeout})), std::string::npos)
        << run.errors;
    EXPECT_EQ(run.errors.find(u8"ユーザーによる中断"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("HTE_CANCEL"), std::string::npos) << run.errors;
    EXPECT_EQ(sim.Finish(), 0) << "the terminal got no CAN";
}

// What only a connection finds, found before the terminal is asked for anything: the driver
// not registered under its name, a table that is not there, a data source that is not there.
TEST_P(Messages, DatabaseProblemsAreFoundBeforeTheTerminalSeesAByte) {
    rukht_test::AccessDatabase database;  // SQLite's driver registered as the Access driver
    database.Sql("CREATE TABLE stock (code TEXT, qty TEXT);");
    Folder noDrivers;
    clitest::WriteFile(noDrivers.File("odbcinst.ini"), "");
    const std::string nothingSent = T("nothing was sent: the line was not opened");
    const struct {
        const char *what;
        std::vector<std::string> arguments;  // DEVICE: the simulated terminal's line
        std::string odbcsysini;
        std::string said;
    } cases[] = {
        {"no driver registered",
         {"upload", "--db", database.path(), "--table", "stock"},
         noDrivers.path(),
         Said("no ODBC driver can be loaded as \"%s\": drivers are registered in odbcinst.ini (/etc/odbcinst.ini, "
              "or the one in the folder ODBCSYSINI names; 'odbcinst -q -d' lists them)",
              {"Microsoft Access Driver (*.mdb)"})},
        {"no such table",
         {"upload", "--db", database.path(), "--table", "nosuch"},
         database.folder(),
         Said("the table %s of %s cannot be read: is it there, under that name?", {"nosuch", database.path()})},
        {"no such data source",
         {"download", "--dsn", "NoSuchRukhtSource", "--table", "stock"},
         database.folder(),
         Said("there is no ODBC data source \"%s\": data sources are defined in odbc.ini (~/.odbc.ini, "
              "/etc/odbc.ini, or the file ODBCINI names; 'odbcinst -q -s' lists them)",
              {"NoSuchRukhtSource"})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Sim terminal(c.arguments[0] == "upload" ? "upload" : "download");
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"-q", "-d", terminal.device()});
        const Outcome run = Run(arguments, {"ODBCSYSINI=" + c.odbcsysini});
        terminal.Stop();
        EXPECT_EQ(run.status, 5) << run.errors;
        EXPECT_NE(run.errors.find(c.said), std::string::npos) << c.said << "\n" << run.errors;
        EXPECT_NE(run.errors.find(nothingSent), std::string::npos) << run.errors;
        EXPECT_EQ(run.output, "") << "no transfer, no result";
        EXPECT_EQ(terminal.Transcript(), "") << "the line was opened";
    }
}

INSTANTIATE_TEST_SUITE_P(BothCatalogues, Messages,
                         ::testing::Values(Language{"ja", "ja_JP.UTF-8"}, Language{"en", "en_US.UTF-8"}),
                         [](const ::testing::TestParamInfo<Language> &info) {
                             return std::string(info.param.catalogue);
                         });

}  // namespace
