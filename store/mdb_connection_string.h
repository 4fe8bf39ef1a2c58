// The connection strings of the database store: a database file through the driver named
// "Microsoft Access Driver (*.mdb)", or the data source that mdb.dsn names. Values that could
// add attributes of their own are refused before any driver sees them.
#pragma once

#include "RukHTCom.h"

namespace rukht {

// Holds the attributes with a 2047-byte path twice (once with its braces doubled) and the
// user name and password of 63 bytes with theirs.
constexpr int kConnectionStringSize = 8192;

// True when mdb.dsn names a data source: the connection goes there and the file path is not
// used.
bool NamesDataSource(const MdbSet *mdb);

// The string for the database file `path`, or for the data source, into `out`
// (kConnectionStringSize bytes; it holds the password: wipe it after use). False with the
// reason in `message` (kStoreMessageSize bytes) when a value is refused or the string does
// not fit.
bool BuildConnectionString(const char *path, const MdbSet *mdb, char *out, char *message);

}  // namespace rukht
