// --dsn NAME: the database file of an ODBC data source, read from the driver manager's
// odbc.ini (the user's, then the system's). The transfer still connects through the driver
// registered as the Access driver, with that file.
#pragma once

#include <string>

namespace rukht::cli {

// The file of the data source `name` (its "Database" or "DBQ" entry); false when there is no
// such data source or it names no file.
bool DataSourceFile(const std::string &name, std::string *file);

}  // namespace rukht::cli
