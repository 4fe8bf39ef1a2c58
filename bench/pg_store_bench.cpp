// Upload speed of the database store into a PostgreSQL server without the line: ROWS records
// of 10 items into a table of 10 columns through a data source (MdbOpenUpload, MdbWriteRecord,
// MdbClose), against a bare loop of the same prepared insert with bound parameters on the same
// driver and connection options (the same data source and login, the same client encoding),
// both committing every record (autocommit), as an upload does before each "ACK".
//
//   build/bench_pg_store [rows] [runs]          (10000 3)
//
// The server is the tests' throw-away one (pg_server.sh: a Unix socket, fsync off, so that a
// commit costs the server's work and not the disk's), started for the run; each run gets a
// fresh table. Min and median of the runs are reported.
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_pg_server.h"
#include "store/mdb_store.h"
#include "store_rows.h"

namespace {

using bench::kColumns;
using bench::MakeItems;
using bench::Seconds;
constexpr char kSource[] = "RukhtPg";

BenchServer g_server;

void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char *what) {
    if (SQL_SUCCEEDED(rc)) return;
    SQLCHAR state[6] = "", text[512] = "";
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length);
    std::fprintf(stderr, "%s failed (%d): %s %s\n", what, rc, state, text);
    std::exit(1);
}

struct Connection {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    Connection() {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        // What the store passes for a data source with the login in the settings.
        std::string text = std::string("DSN=") + kSource + ";Uid=rukht;Pwd={" + g_server.password() + "};";
        SQLCHAR out[1024];
        SQLSMALLINT outLength;
        Check(SQLDriverConnect(dbc, nullptr, (SQLCHAR *)text.c_str(), SQL_NTS, out, sizeof out, &outLength,
                               SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, dbc, "connect");
        Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), SQL_HANDLE_DBC, dbc, "statement");
        Exec("SET client_encoding TO 'UTF8'");  // as the store tells the server
    }
    ~Connection() {
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    void Exec(const char *sql) {
        Check(SQLExecDirect(stmt, (SQLCHAR *)sql, SQL_NTS), SQL_HANDLE_STMT, stmt, sql);
        SQLFreeStmt(stmt, SQL_CLOSE);
    }
};

void FreshTable() {
    Connection c;
    c.Exec("DROP TABLE IF EXISTS t");
    c.Exec(
        "CREATE TABLE t (c1 VARCHAR(16), c2 VARCHAR(32), c3 VARCHAR(32), c4 VARCHAR(32), "
        "c5 VARCHAR(32), c6 VARCHAR(32), c7 VARCHAR(32), c8 VARCHAR(32), c9 INTEGER, c10 TIMESTAMP)");
}

// The items of record i, as the terminal sends them.
double RunStore(int rows) {
    FreshTable();
    MdbSet mdb{};
    mdb.mdb_type = 1;
    std::strcpy(mdb.tablename, "t");
    std::strcpy(mdb.dsn, kSource);
    std::strcpy(mdb.uid, "rukht");
    std::snprintf(mdb.pwd, sizeof mdb.pwd, "%s", g_server.password().c_str());
    return bench::UploadThroughStore("", mdb, rows);
}

// The same insert by hand: prepared once, parameters bound with the types the driver describes
// for the columns (as the store binds them), one execute and commit a row.
double RunBare(int rows) {
    FreshTable();
    char items[kColumns][64];
    char values[kColumns][256];
    SQLLEN lengths[kColumns];
    auto start = std::chrono::steady_clock::now();
    {
        Connection c;
        Check(SQLPrepare(c.stmt, (SQLCHAR *)"INSERT INTO \"t\" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", SQL_NTS),
              SQL_HANDLE_STMT, c.stmt, "prepare");
        const SQLSMALLINT types[kColumns] = {SQL_VARCHAR, SQL_VARCHAR, SQL_VARCHAR, SQL_VARCHAR, SQL_VARCHAR,
                                             SQL_VARCHAR, SQL_VARCHAR, SQL_VARCHAR, SQL_INTEGER, SQL_TYPE_TIMESTAMP};
        const SQLULEN sizes[kColumns] = {16, 32, 32, 32, 32, 32, 32, 32, 10, 26};
        for (int k = 0; k < kColumns; ++k)
            Check(SQLBindParameter(c.stmt, k + 1, SQL_PARAM_INPUT, SQL_C_CHAR, types[k], sizes[k], 0, values[k], 256,
                                   &lengths[k]),
                  SQL_HANDLE_STMT, c.stmt, "bind");
        for (int i = 0; i < rows; ++i) {
            MakeItems(i, items);
            for (int k = 0; k < kColumns; ++k) {
                std::snprintf(values[k], 256, "%s", items[k]);
                lengths[k] = SQL_NTS;
            }
            std::snprintf(values[9], 256, "2004-03-%02d", 1 + i % 28);
            Check(SQLExecute(c.stmt), SQL_HANDLE_STMT, c.stmt, "execute");
        }
    }
    return Seconds(start);
}

double Min(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char **argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    char pattern[] = "/tmp/rukht-pg-bench-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    if (!g_server.Start(folder)) return 1;
    setenv("ODBCSYSINI", g_server.state().c_str(), 1);

    std::vector<double> store, bare;
    for (int run = 0; run < runs; ++run) {  // alternating, so that both see the same server
        store.push_back(rows / RunStore(rows));
        bare.push_back(rows / RunBare(rows));
        std::printf("run %d: store %8.0f records/s, bare %8.0f records/s\n", run + 1, store.back(), bare.back());
    }
    std::printf("%d records of %d items into PostgreSQL through %s, %d runs, min / median:\n", rows, kColumns, kSource,
                runs);
    std::printf("  store (MdbWriteRecord)   %8.0f / %8.0f records/s\n", Min(store), Median(store));
    std::printf("  bare prepared insert     %8.0f / %8.0f records/s\n", Min(bare), Median(bare));
    std::printf("  store / bare (medians) = %.3f\n", Median(store) / Median(bare));
    g_server.Stop();
    std::system(("rm -rf '" + folder + "'").c_str());
    return 0;
}
