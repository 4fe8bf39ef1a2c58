// The database servers of the tests (tests/support/pg_server.sh and mariadb_server.sh) as a
// test sees them: a server's data sources registered with this process's driver manager, its
// password, and its own client program (psql, mariadb) as the independent reader and writer of
// its tables. The areas that need them require the CTest fixture db_servers, which starts one
// server of each kind before them and stops them after them; a test that stops a server runs
// one of its own (OwnServer).
//
//   ServerDatabase db(ServerKind::PostgreSQL);  // the fixture's server, its data sources in use
//   const std::string t = db.OwnTable("(code VARCHAR(20), qty INTEGER)");
//   ... mdb.dsn = db.Source(), mdb.tablename = t ...   db.Sql("SELECT * FROM " + t) ...
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/temp_folder.h"

namespace rukht_test {

enum class ServerKind { PostgreSQL, MariaDB };
const char *NameOf(ServerKind kind);
inline void PrintTo(ServerKind kind, std::ostream *os) { *os << NameOf(kind); }
// Every server kind, with its name in the test's name: INSTANTIATE_TEST_SUITE_P(Servers, T, kEveryServer,
// ServerKindName).
inline const auto kEveryServer = ::testing::Values(ServerKind::PostgreSQL, ServerKind::MariaDB);
inline std::string ServerKindName(const ::testing::TestParamInfo<ServerKind> &info) { return NameOf(info.param); }

constexpr const char *kServerUser = "rukht";

// How each server's driver reports what the tests provoke: the start of the store's message
// with the diagnostic's state, and a part of the server's reason.
struct ServerReasons {
    const char *wrongLogin, *wrongLoginText;
    const char *missingTable, *missingTableText;
    const char *cannotHold, *cannotHoldText;
};
const ServerReasons &ReasonsOf(ServerKind kind);

class ServerDatabase {
  public:
    // The fixture's server of that kind. Points this process's driver manager at its odbc.ini
    // and odbcinst.ini (before any ODBC call).
    explicit ServerDatabase(ServerKind kind);
    // The server whose state folder (of its script) is `state`.
    explicit ServerDatabase(const std::string &state);
    static std::string SharedState(ServerKind kind);

    ServerKind kind() const { return kind_; }
    const std::string &password() const { return password_; }

    // The data sources of every server: the database rukht (UTF-8) without and with the login
    // in the data source, and rukht_latin1 (LATIN1); PostgreSQL's through its ANSI driver,
    // and rukht through its Unicode driver too.
    std::string Source() const;
    std::string SourceWithLogin() const;
    std::string SourceLatin1() const;
    std::string SourceUnicode() const;  // PostgreSQL only
    // The column type of a date and time.
    const char *Timestamp() const { return kind_ == ServerKind::PostgreSQL ? "TIMESTAMP" : "DATETIME"; }

    // Runs SQL with the server's client in UTF-8 on `database`: its output, one row a line,
    // columns joined by '|', NULL shown as <NULL>. Fails the test when the client reports an
    // error.
    std::string Sql(const std::string &sql, const std::string &database = "rukht") const;

    // A table of this test's own (the tests of all areas share the servers and run at once),
    // made anew with the column list given; its name, at most 31 bytes.
    std::string OwnTable(const std::string &columns, const std::string &database = "rukht") const;

  private:
    ServerKind kind_ = ServerKind::PostgreSQL;
    std::string state_;
    std::string socket_;
    std::string port_;
    std::string password_;
    std::string client_;
};

// A server of one test's own, made in a temporary folder and removed with it; the test may
// halt it (as a crash would) and resume it.
class OwnServer {
  public:
    explicit OwnServer(ServerKind kind);
    ~OwnServer();
    OwnServer(const OwnServer &) = delete;
    OwnServer &operator=(const OwnServer &) = delete;
    bool started() const { return started_; }
    const std::string &state() const { return state_; }
    bool Halt() const;
    bool Resume() const;

  private:
    rukht::testing::TempFolder folder_;
    std::string script_;
    std::string state_;
    bool started_ = false;
};

}  // namespace rukht_test
