// rukht serve's database jobs whose settings name an ODBC data source (mdb.dsn) of the tests'
// PostgreSQL server: such a job needs no database file (the store does not use one), and
// `rukht serve --check` reports what the library's check of the job (RukHTCheckJob, which looks
// at the data source and its table) says of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RukHTCom.h"
#include "console/console_text.h"
#include "serve/serve_jobs.h"
#include "serve/serve_upload_job.h"
#include "support/serve_fixture.h"
#include "support/server_database.h"

namespace rukht_test {
namespace {

namespace testing = rukht::testing;
namespace cli = rukht::cli;

TEST(ServeDataSource, AJobOfADataSourceNeedsNoDatabaseFileAndIsCheckedByTheLibrary) {
    ServerDatabase db(ServerKind::PostgreSQL);  // its data sources are rukht's too (the environment is inherited)
    const std::string table = db.OwnTable("(code TEXT, jan TEXT, qty INTEGER)");
    testing::ServeFolder dir;
    const std::string out = dir.Folder("out");
    const struct { const char *settings, *table; } jobs[] = {{"good.RHS", table.c_str()}, {"nosuch.RHS", "nosuch"}};
    std::string lines;
    for (const auto &job : jobs) {
        // No filename: with mdb.dsn set the store takes none.
        testing::WriteUploadJob(dir.File(job.settings), {{"filetype", "32"},
                                                         {"foldfile", "1"},
                                                         {"mdb.mdb_type", "1"},
                                                         {"mdb.tablename", job.table},
                                                         {"mdb.dsn", db.SourceWithLogin()}});
        lines += std::string(lines.empty() ? "1 /dev/null " : "2 /dev/zero ") + job.settings + " out\n";
    }
    testing::WriteText(dir.File("jobs"), lines);
    std::string output;
    const int status = testing::RunRukht({"serve", "--check", dir.File("jobs")}, &output);

    bool refused = false;
    for (int line = 1; line <= 2; ++line) {
        const auto &job = jobs[line - 1];
        SCOPED_TRACE(job.settings);
        cli::ServeJob serveJob;
        serveJob.line = line;
        serveJob.port = line;
        serveJob.device = line == 1 ? "/dev/null" : "/dev/zero";
        serveJob.settings = dir.File(job.settings);
        serveJob.folder = out;
        cli::UploadJob upload;
        std::string problem;
        ASSERT_TRUE(cli::LoadUploadJob(serveJob, &upload, &problem)) << problem;
        EXPECT_STREQ(upload.setting.mdb.dsn, db.SourceWithLogin().c_str());
        // What the library's check of the job says is what --check reports of the line.
        RukHTJobReport report{};
        report.size = sizeof report;
        const int32_t result = RukHTCheckJob(&upload.setting, upload.database.c_str(), &report);
        const std::string reported = "jobs:" + std::to_string(line) + ": " + dir.File(job.settings) + ": ";
        if (result == 0) {
            EXPECT_EQ(output.find("jobs:" + std::to_string(line) + ":"), std::string::npos) << output;
        } else {
            refused = true;
            EXPECT_NE(output.find(reported + rukht::cli::ConsoleText(report.message)), std::string::npos) << output;
        }
        EXPECT_EQ(output.find("database file"), std::string::npos) << output;
    }
    EXPECT_EQ(status, refused ? 1 : 0) << output;
}

}  // namespace
}  // namespace rukht_test
