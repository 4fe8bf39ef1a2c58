// A database file for the database store's tests: a private folder with an odbcinst.ini that
// registers SQLite's ODBC driver under the Access driver's name, an odbc.ini with the data
// source kDataSource for the same file, and the sqlite3 program as the independent reader and
// writer of the file.
#pragma once

#include <string>

#include "support/temp_folder.h"

namespace rukht_test {

class AccessDatabase {
  public:
    static constexpr const char *kDataSource = "RukhtStock";

    // Points the driver manager at the private odbcinst.ini (before any ODBC call of the
    // process) and creates an empty database file.
    AccessDatabase();
    ~AccessDatabase();

    const std::string &folder() const { return folder_; }
    const std::string &path() const { return path_; }

    // Runs SQL (UTF-8) with the sqlite3 program; its output, one row a line, columns joined
    // by '|', NULL shown as <NULL>. Fails the test when sqlite3 reports an error.
    std::string Sql(const std::string &sql) const;

  private:
    rukht::testing::TempFolder temp_;
    std::string folder_;
    std::string path_;
};

}  // namespace rukht_test
