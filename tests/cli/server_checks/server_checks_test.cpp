// rukht upload and download of a PostgreSQL server's table through its data source (--dsn), with
// a wrong password and with a table that is not there: the check connects before the line
// opens, the simulated terminal sees not a byte, and the words are the catalogue's, in a
// Japanese and in an English locale.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/message_catalogue.h"
#include "support/rukht_runner.h"
#include "support/server_database.h"

namespace {

using clitest::Filled;
using clitest::Outcome;

struct Language {
    const char *catalogue;
    const char *locale;
};

void PrintTo(const Language &language, std::ostream *os) { *os << language.catalogue; }

class ServerChecks : public ::testing::TestWithParam<Language> {};

TEST_P(ServerChecks, AWrongPasswordAndAMissingTableAreFoundBeforeTheTerminalSeesAByte) {
    const clitest::MessageCatalogue catalogue(GetParam().catalogue);
    if (catalogue.empty()) GTEST_SKIP() << "the build has no catalogues (no gettext tools)";
    if (clitest::SystemReason(ENOENT, GetParam().locale).empty()) GTEST_SKIP() << "no locale " << GetParam().locale;
    rukht_test::ServerDatabase db(rukht_test::ServerKind::PostgreSQL);  // its data sources, for rukht too
    const std::string table = db.OwnTable("(code VARCHAR(20), qty INTEGER)");
    clitest::Folder folder;
    clitest::WriteFile(folder.File("wrong"), "not-" + db.password() + "\n");
    const std::string where = Filled(catalogue.Text("the data source %s"), {db.Source()});
    const struct {
        const char *what;
        std::vector<std::string> arguments;
        std::string said;
    } cases[] = {
        {"a wrong password",
         {"upload", "--dsn", db.Source(), "--table", table, "--user", rukht_test::kServerUser, "--password-file",
          folder.File("wrong")},
         Filled(catalogue.Text("cannot connect to %s (the driver's reason below): check the server, the user name "
                               "and the password"),
                {where})},
        {"a missing table",
         {"download", "--dsn", db.SourceWithLogin(), "--table", "nosuch"},
         Filled(catalogue.Text("the table %s of %s cannot be read: is it there, under that name?"),
                {"nosuch", Filled(catalogue.Text("the data source %s"), {db.SourceWithLogin()})})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        clitest::Sim terminal(c.arguments[0]);
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"-q", "-d", terminal.device()});
        const Outcome run = clitest::RukhtApart(arguments, {std::string("LC_ALL=") + GetParam().locale});
        terminal.Stop();
        EXPECT_EQ(run.status, 5) << run.errors;
        EXPECT_NE(run.errors.find(c.said), std::string::npos) << c.said << "\n" << run.errors;
        EXPECT_NE(run.errors.find(catalogue.Text("nothing was sent: the line was not opened")), std::string::npos)
            << run.errors;
        EXPECT_EQ(terminal.Transcript(), "") << "the line was opened";
    }
}

INSTANTIATE_TEST_SUITE_P(BothCatalogues, ServerChecks,
                         ::testing::Values(Language{"ja", "ja_JP.UTF-8"}, Language{"en", "en_US.UTF-8"}),
                         [](const ::testing::TestParamInfo<Language> &info) {
                             return std::string(info.param.catalogue);
                         });

}  // namespace
