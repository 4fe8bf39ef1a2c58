// The PostgreSQL server of the tests (tests/support/pg_server.sh) as a test sees it: its data
// sources registered with this process's driver manager, its password, and psql as the
// independent reader and writer of its tables. The areas that need it require the CTest
// fixture pg_server, which starts one server before them and stops it after them; a test
// that stops a server runs one of its own (OwnServer).
//
//   ServerDatabase db;                        // the fixture's server, its data sources in use
//   const std::string t = db.OwnTable("(CODE VARCHAR(20), QTY INTEGER)");
//   ... mdb.dsn = "RukhtPg", mdb.tablename = t ...   db.Sql("SELECT * FROM " + t) ...
#pragma once

#include <string>

#include "support/temp_folder.h"

namespace rukht_test {

// The data sources of every server (pg_server.sh): the database rukht (UTF8) through the ANSI
// and the Unicode driver, rukht_latin1 (LATIN1), and rukht with the login in the data source.
constexpr const char *kServerSource = "RukhtPg";
constexpr const char *kServerSourceUnicode = "RukhtPgUnicode";
constexpr const char *kServerSourceLatin1 = "RukhtPgLatin1";
constexpr const char *kServerSourceWithLogin = "RukhtPgLogin";
constexpr const char *kServerUser = "rukht";

class ServerDatabase {
public:
    // The server whose state folder is `state` (pg_server.sh); by default the fixture's. Points
    // this process's driver manager at its odbc.ini and odbcinst.ini (before any ODBC call).
    explicit ServerDatabase(const std::string &state = SharedState());
    static std::string SharedState();

    const std::string &password() const { return password_; }

    // Runs SQL with psql in UTF-8 on `database`: its output, one row a line, columns joined by
    // '|', NULL shown as <NULL>. Fails the test when psql reports an error.
    std::string Sql(const std::string &sql, const std::string &database = "rukht") const;

    // A table of this test's own (the tests of all areas share one server and run at once),
    // made anew with the column list given; its name, at most 31 bytes.
    std::string OwnTable(const std::string &columns, const std::string &database = "rukht") const;

private:
    std::string state_;
    std::string socket_;
    std::string port_;
    std::string password_;
    std::string bin_;
};

// A server of one test's own, made in a temporary folder and removed with it; the test may
// halt it (as a crash would) and resume it.
class OwnServer {
public:
    OwnServer();
    ~OwnServer();
    OwnServer(const OwnServer &) = delete;
    OwnServer &operator=(const OwnServer &) = delete;
    bool started() const { return started_; }
    const std::string &state() const { return state_; }
    bool Halt() const;
    bool Resume() const;

private:
    rukht::testing::TempFolder folder_;
    std::string state_;
    bool started_ = false;
};

}  // namespace rukht_test
