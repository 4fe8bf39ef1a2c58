// The private driver registration and database file of the database store's tests.
#include "support/access_database.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#ifndef RUKHT_SQLITE_ODBC_DRIVER
#define RUKHT_SQLITE_ODBC_DRIVER "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"
#endif

namespace rukht_test {

// folder_ is built from temp_, so temp_ has to stay declared before it in the class.
AccessDatabase::AccessDatabase() : folder_(temp_.path()) {
    // The stream is a temporary: it closes at the end of the statement, so the file is complete
    // before anything reads it.
    std::ofstream(folder_ + "/odbcinst.ini") << "[Microsoft Access Driver (*.mdb)]\n"
                                             << "Description = SQLite standing in for the Access driver\n"
                                             << "Driver = " << RUKHT_SQLITE_ODBC_DRIVER << "\n";
    path_ = folder_ + "/STOCK.MDB";
    std::ofstream(folder_ + "/odbc.ini") << "[" << kDataSource << "]\n"
                                         << "Driver = Microsoft Access Driver (*.mdb)\n"
                                         << "Database = " << path_ << "\n";
    // unixODBC takes ODBCSYSINI as the folder that holds odbcinst.ini, but ODBCINI as the path of
    // the file itself.
    setenv("ODBCSYSINI", folder_.c_str(), 1);
    setenv("ODBCINI", (folder_ + "/odbc.ini").c_str(), 1);
    Sql("PRAGMA user_version = 1;");  // creates the file
}

AccessDatabase::~AccessDatabase() = default;

std::string AccessDatabase::Sql(const std::string &sql) const {
    const std::string script = folder_ + "/script.sql";
    std::ofstream(script) << sql << "\n";
    // The SQL comes from a file, so its quotes need no escaping for the shell. -bail stops at the
    // first error, and 2>&1 puts its text into the output shown on failure.
    std::string command = "sqlite3 -batch -bail -nullvalue '<NULL>' '" + path_ + "' < '" + script + "' 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run sqlite3";
        return std::string();
    }
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    int status = pclose(pipe);
    EXPECT_EQ(status, 0) << sql << "\n" << out;
    return out;
}

}  // namespace rukht_test
