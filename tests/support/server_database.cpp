// The tests' PostgreSQL server: reading the state pg_server.sh leaves, psql on its socket, and
// servers of a test's own.
#include "support/server_database.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#ifndef RUKHT_PG_STATE
#error "RUKHT_PG_STATE names the fixture's state folder"
#endif
#ifndef RUKHT_PG_SCRIPT
#error "RUKHT_PG_SCRIPT names pg_server.sh"
#endif

namespace rukht_test {
namespace {

std::string StateValue(const std::string &state, const std::string &key) {
    std::ifstream in(state + "/server");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
    return std::string();
}

// Runs a shell command; its output and standard error in *out; true when it exited 0.
bool Run(const std::string &command, std::string *out) {
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return false;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out->append(buffer, n);
    return pclose(pipe) == 0;
}

bool RunScript(const std::string &command, const std::string &state) {
    std::string out;
    bool ok = Run("bash '" RUKHT_PG_SCRIPT "' " + command + " '" + state + "'", &out);
    EXPECT_TRUE(ok) << "pg_server.sh " << command << ":\n" << out;
    return ok;
}

}  // namespace

std::string ServerDatabase::SharedState() { return RUKHT_PG_STATE; }

ServerDatabase::ServerDatabase(const std::string &state)
    : state_(state),
      socket_(StateValue(state, "socket")),
      port_(StateValue(state, "port")),
      password_(StateValue(state, "password")),
      bin_(StateValue(state, "bin")) {
    if (socket_.empty())
        ADD_FAILURE() << "no PostgreSQL server in " << state
                      << " (the CTest fixture pg_server starts it: run these tests with ctest)";
    setenv("ODBCSYSINI", state_.c_str(), 1);
    setenv("ODBCINI", (state_ + "/odbc.ini").c_str(), 1);
}

std::string ServerDatabase::Sql(const std::string &sql, const std::string &database) const {
    rukht::testing::TempFolder temp;
    const std::string script = temp.File("script.sql");
    std::ofstream(script) << sql << "\n";
    std::string out;
    bool ok = Run("PGPASSWORD='" + password_ + "' PGCLIENTENCODING=UTF8 '" + bin_ +
                      "/psql' -X -q -A -t -F '|' -P null='<NULL>' -v ON_ERROR_STOP=1 -h '" +
                      socket_ + "' -p " + port_ + " -U " + kServerUser + " -d " + database +
                      " -f '" + script + "'",
                  &out);
    EXPECT_TRUE(ok) << sql << "\n" << out;
    return out;
}

std::string ServerDatabase::OwnTable(const std::string &columns,
                                     const std::string &database) const {
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string id = test ? std::string(test->test_suite_name()) + "." + test->name() : "none";
    char name[32];
    std::snprintf(name, sizeof name, "t_%016zx", std::hash<std::string>()(id));
    Sql(std::string("DROP TABLE IF EXISTS ") + name + "; CREATE TABLE " + name + " " + columns + ";",
        database);
    return name;
}

OwnServer::OwnServer() : state_(folder_.File("state")) {
    started_ = RunScript("start", state_);
}

OwnServer::~OwnServer() { RunScript("stop", state_); }

bool OwnServer::Halt() const { return RunScript("halt", state_); }
bool OwnServer::Resume() const { return RunScript("resume", state_); }

}  // namespace rukht_test
