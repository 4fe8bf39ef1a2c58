// The tests' database servers: reading the state their scripts leave, their clients on their
// sockets, and servers of a test's own.
#include "support/server_database.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#if !defined(RUKHT_PG_STATE) || !defined(RUKHT_MARIADB_STATE) || !defined(RUKHT_SERVER_SCRIPTS)
#error "the fixture's state folders and the folder of the servers' scripts"
#endif

namespace rukht_test {
namespace {

// Connects tests to a database server through the state folder its script leaves, whose file
// "server" holds key=value lines. ServerDatabase reads the socket, port, password and client from
// there, points ODBC at the folder, and sends SQL through the server's own command line client;
// OwnTable builds on that. OwnServer drives the script itself, passing the same state folder to
// each command. A key is matched together with its "=", the first match wins, and a missing file
// or key gives an empty string, which the constructor takes as no server when it is the socket.
std::string StateValue(const std::string &state, const std::string &key) {
    std::ifstream in(state + "/server");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
    return std::string();
}

// Runs a shell command; its output and standard error in *out; true when it exited 0.
bool Run(const std::string &command, std::string *out) {
    // Standard error joins the output so that a failure message can show the reason. The text is
    // appended to *out, so callers pass an empty string.
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return false;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out->append(buffer, n);
    // pclose gives the wait status, which is 0 only for a normal exit with status 0; death by a
    // signal counts as failure too.
    return pclose(pipe) == 0;
}

std::string ScriptOf(ServerKind kind) {
    return std::string(RUKHT_SERVER_SCRIPTS) +
           (kind == ServerKind::PostgreSQL ? "/pg_server.sh" : "/mariadb_server.sh");
}

bool RunScript(const std::string &script, const std::string &command, const std::string &state) {
    std::string out;
    bool ok = Run("bash '" + script + "' " + command + " '" + state + "'", &out);
    // EXPECT_TRUE records the failure and goes on, which lets OwnServer's constructor and
    // destructor use this function.
    EXPECT_TRUE(ok) << script << " " << command << ":\n" << out;
    return ok;
}

// The mariadb client's batch rows (tab-separated, NULL as "NULL") as psql's are shown here.
std::string AsPsqlRows(const std::string &batch) {
    // "1\tNULL\n" becomes "1|<NULL>\n". A field is written out only when its tab or line end
    // arrives, and only a field that is exactly NULL is replaced.
    std::string rows, field;
    auto endField = [&](char separator) {
        rows += (field == "NULL" ? "<NULL>" : field) + separator;
        field.clear();
    };
    for (char c : batch) {
        if (c == '\t') endField('|');
        else if (c == '\n') endField('\n');
        else field += c;
    }
    return rows;
}

}  // namespace

const ServerReasons &ReasonsOf(ServerKind kind) {
    // psqlODBC prepares on the server only when the columns are asked for.
    static const ServerReasons postgres = {
        "データベース接続に失敗しました\r\n08001 ", "password authentication failed",
        "列数の取得に失敗しました\r\n42P01 ",       "\"nosuch\" does not exist",
        "データの追加に失敗しました\r\n22P05 ",     "has no equivalent in encoding \"LATIN1\""};
    // The messages differ in the step that fails: for the missing table MariaDB reports the
    // preparation of the statement, PostgreSQL the fetching of the column count. The texts expect
    // the table to be called nosuch.
    static const ServerReasons maria = {"データベース接続に失敗しました\r\n28000 ",     "Access denied for user",
                                        "ステートメントの準備に失敗しました\r\n42S02 ", "nosuch' doesn't exist",
                                        "データの追加に失敗しました\r\n22007 ",         "Incorrect string value"};
    return kind == ServerKind::PostgreSQL ? postgres : maria;
}

const char *NameOf(ServerKind kind) { return kind == ServerKind::PostgreSQL ? "PostgreSQL" : "MariaDB"; }

std::string ServerDatabase::SharedState(ServerKind kind) {
    return kind == ServerKind::PostgreSQL ? RUKHT_PG_STATE : RUKHT_MARIADB_STATE;
}

// The kind only selects the folder; kind_ itself is read back from the state file there.
ServerDatabase::ServerDatabase(ServerKind kind) : ServerDatabase(SharedState(kind)) {}

// Members are initialised in the order the class declares them, so kind_ must stay before client_,
// which depends on it: PostgreSQL's state names the folder of psql, MariaDB's the client program
// itself.
ServerDatabase::ServerDatabase(const std::string &state)
    : kind_(StateValue(state, "kind") == "mariadb" ? ServerKind::MariaDB : ServerKind::PostgreSQL),
      state_(state),
      socket_(StateValue(state, "socket")),
      port_(StateValue(state, "port")),
      password_(StateValue(state, "password")),
      client_(kind_ == ServerKind::PostgreSQL ? StateValue(state, "bin") + "/psql" : StateValue(state, "client")) {
    if (socket_.empty())
        ADD_FAILURE() << "no database server in " << state
                      << " (the CTest fixture db_servers starts it: run these tests with ctest)";
    // The environment belongs to the whole process, so the ServerDatabase made last decides which
    // data sources ODBC finds.
    setenv("ODBCSYSINI", state_.c_str(), 1);
    setenv("ODBCINI", (state_ + "/odbc.ini").c_str(), 1);
}

// The other source names add a suffix to this one, as in RukhtPgLogin, and each must match an
// entry in the state folder's odbc.ini.
std::string ServerDatabase::Source() const { return kind_ == ServerKind::PostgreSQL ? "RukhtPg" : "RukhtMy"; }
std::string ServerDatabase::SourceWithLogin() const { return Source() + "Login"; }
std::string ServerDatabase::SourceLatin1() const { return Source() + "Latin1"; }
std::string ServerDatabase::SourceUnicode() const { return Source() + "Unicode"; }

std::string ServerDatabase::Sql(const std::string &sql, const std::string &database) const {
    rukht::testing::TempFolder temp;
    const std::string script = temp.File("script.sql");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the client reads it. Passing the SQL in a file also keeps its quotes and dollar signs away
    // from the shell.
    std::ofstream(script) << sql << "\n";
    std::string out;
    bool ok;
    if (kind_ == ServerKind::PostgreSQL) {
        // -X ignores the user's psqlrc, and -A with -t leaves bare rows. Without ON_ERROR_STOP
        // psql would carry on after a failed statement and still exit 0, hiding the error from the
        // check below.
        ok = Run("PGPASSWORD='" + password_ + "' PGCLIENTENCODING=UTF8 '" + client_ +
                     "' -X -q -A -t -F '|' -P null='<NULL>' -v ON_ERROR_STOP=1 -h '" + socket_ + "' -p " + port_ +
                     " -U " + kServerUser + " -d " + database + " -f '" + script + "'",
                 &out);
    } else {
        // --no-defaults has to be the first option. -N drops the column names, -B separates
        // columns with tabs, and -r leaves special characters unescaped.
        ok = Run("MYSQL_PWD='" + password_ + "' '" + client_ + "' --no-defaults -S '" + socket_ + "' -u " +
                     kServerUser + " --default-character-set=utf8mb4 -N -B -r " + database + " < '" + script + "'",
                 &out);
        // After a failure the output holds the client's error text, which is kept unchanged for
        // the message.
        if (ok) out = AsPsqlRows(out);
    }
    EXPECT_TRUE(ok) << sql << "\n" << out;
    return out;
}

std::string ServerDatabase::OwnTable(const std::string &columns, const std::string &database) const {
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The name is derived from the test's full name, so a rerun drops its own leftover table. A
    // second call in the same test and database gets the same name and replaces the first table.
    std::string id = test ? std::string(test->test_suite_name()) + "." + test->name() : "none";
    char name[32];
    // "t_" and 16 hex digits make 18 characters, well within the buffer.
    std::snprintf(name, sizeof name, "t_%016zx", std::hash<std::string>()(id));
    Sql(std::string("DROP TABLE IF EXISTS ") + name + "; CREATE TABLE " + name + " " + columns + ";", database);
    return name;
}

OwnServer::OwnServer(ServerKind kind) : script_(ScriptOf(kind)), state_(folder_.File("state")) {
    started_ = RunScript(script_, "start", state_);
}

// This body runs before the members are destroyed, so the server stops while its folder still
// exists; folder_ removes it afterwards.
OwnServer::~OwnServer() { RunScript(script_, "stop", state_); }

// Halt and Resume pass the same state folder, so the resumed server is the one that was halted.
bool OwnServer::Halt() const { return RunScript(script_, "halt", state_); }
bool OwnServer::Resume() const { return RunScript(script_, "resume", state_); }

}  // namespace rukht_test
