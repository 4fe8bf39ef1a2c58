// Telling a database server how to take the texts this side sends: a server converts them into
// its database's encoding from the client encoding of the connection, and must refuse a
// character the database cannot hold rather than store another. Left to the server's or the
// locale's default, a PostgreSQL connection may be SQL_ASCII, which takes any bytes into a
// LATIN1 database as wrong characters; a MariaDB server whose sql_mode is not strict stores "?"
// for them without an error.
#include <cstring>

#include "platform/text_encoding.h"
#include "store/mdb_state.h"
#include "store/mdb_store.h"

namespace rukht {
namespace {

struct ServerEncoding {
    const char *dbms;  // SQL_DBMS_NAME as the server's driver reports it
    const char *utf8;  // what it is told when the driver's texts are UTF-8
    const char *cp932;
};

// MariaDB's (and MySQL's) driver speaks utf8mb4 whatever the locale unless its data source
// names another CHARSET, and refuses SET NAMES; a strict session refuses what does not fit,
// also a value too long for its column instead of cutting it.
constexpr char kStrictSession[] =
    "SET SESSION sql_mode = TRIM(BOTH ',' FROM CONCAT(@@SESSION.sql_mode, ',STRICT_ALL_TABLES'))";

// PostgreSQL's SJIS is code page 932 (it knows it as WIN932 too).
const ServerEncoding kServerEncodings[] = {
    {"PostgreSQL", "SET client_encoding TO 'UTF8'", "SET client_encoding TO 'SJIS'"},
    {"MariaDB", kStrictSession, kStrictSession},
    {"MySQL", kStrictSession, kStrictSession},
};

const ServerEncoding *EncodingOfServer(const char *dbms) {
    for (const ServerEncoding &e : kServerEncodings)
        if (std::strcmp(dbms, e.dbms) == 0) return &e;
    return nullptr;
}

}  // namespace

bool TellServerTextEncoding(char *message) {
    MdbState &s = Mdb();
    char dbms[64] = "";
    if (!OdbcSucceeded(Odbc().dbmsName(s.connection, dbms, sizeof dbms))) dbms[0] = '\0';
    const ServerEncoding *server = EncodingOfServer(dbms);
    if (server == nullptr) return true;  // a database file's driver, or a server we do not know
    const char *setting = DriverTexts() == DriverTextEncoding::Utf8 ? server->utf8 : server->cp932;
    if (!OdbcSucceeded(Odbc().execDirect(s.statement, setting))) {
        StatementError(message, "データベースの文字コード設定に失敗しました");
        return false;
    }
    Odbc().cancel(s.statement);  // the statement is free for the table's queries again
    return true;
}

}  // namespace rukht
