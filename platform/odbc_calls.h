// The ODBC 3 calls the database store makes, as a replaceable table of our own: handles are
// opaque, texts are code page 932 on this side (the back end converts them for its driver
// manager), and lengths are 32-bit. Tests swap the table to make a chosen call fail.
#pragma once

#include <cstdint>

namespace rukht {

using OdbcHandle = void *;

// Return codes, with ODBC's values.
constexpr int16_t kOdbcSuccess = 0;
constexpr int16_t kOdbcSuccessWithInfo = 1;
constexpr int16_t kOdbcNoData = 100;
constexpr int16_t kOdbcError = -1;

inline bool OdbcSucceeded(int16_t rc) { return rc == kOdbcSuccess || rc == kOdbcSuccessWithInfo; }

// Length and indicator values of bound buffers, with ODBC's values.
constexpr int32_t kOdbcNts = -3;
constexpr int32_t kOdbcNullData = -1;

// SQL data types the store looks at.
constexpr int16_t kOdbcTypeTimestamp = 93;  // SQL_TYPE_TIMESTAMP

// The widest number of parameters or columns one statement may bind through this table.
constexpr int kOdbcMaxBindings = 30;

struct OdbcColumn {
    char name[64];  // cut to 63 bytes
    int16_t nameLength;
    int16_t dataType;
    uint32_t columnSize;  // saturated at 0xFFFFFFFF
    int16_t decimalDigits;
    int16_t nullable;
};

struct OdbcCalls {
    int16_t (*allocEnvironment)(OdbcHandle *env);
    int16_t (*setOdbcVersion3)(OdbcHandle env);
    int16_t (*allocConnection)(OdbcHandle env, OdbcHandle *dbc);
    // SQLDriverConnect without a window, SQL_DRIVER_COMPLETE, or SQL_DRIVER_NOPROMPT when
    // `noPrompt` (a driver that would try to prompt for what failed then reports why it
    // failed); the completed string is dropped.
    int16_t (*driverConnect)(OdbcHandle dbc, const char *connectionString, bool noPrompt);
    // SQL_IDENTIFIER_QUOTE_CHAR into `quote` (capacity bytes); " " when the driver has none.
    int16_t (*identifierQuote)(OdbcHandle dbc, char *quote, int capacity);
    // SQL_DBMS_NAME ("PostgreSQL", "SQLite" ...) into `name` (capacity bytes).
    int16_t (*dbmsName)(OdbcHandle dbc, char *name, int capacity);
    int16_t (*allocStatement)(OdbcHandle dbc, OdbcHandle *stmt);
    int16_t (*prepare)(OdbcHandle stmt, const char *query);
    int16_t (*execDirect)(OdbcHandle stmt, const char *query);
    int16_t (*numResultCols)(OdbcHandle stmt, int16_t *count);
    int16_t (*describeCol)(OdbcHandle stmt, int column, OdbcColumn *out);
    // Input parameter of character data; the buffer's text is read at every execute, its
    // length is kOdbcNts or kOdbcNullData. Numbers from 1 to kOdbcMaxBindings.
    int16_t (*bindTextParameter)(OdbcHandle stmt, int number, int16_t sqlType, uint32_t columnSize,
                                 int16_t decimalDigits, char *value, int capacity, int32_t *length);
    int16_t (*execute)(OdbcHandle stmt);
    int16_t (*bindLongColumn)(OdbcHandle stmt, int column, int32_t *value);
    // Each fetch leaves the column as text cut to capacity - 1 bytes, or kOdbcNullData.
    int16_t (*bindTextColumn)(OdbcHandle stmt, int column, char *value, int capacity, int32_t *length);
    int16_t (*fetch)(OdbcHandle stmt);
    // SQLCancel, and the cursor closed, so that the statement can be prepared again.
    int16_t (*cancel)(OdbcHandle stmt);
    // SQLError: state of 6 bytes, message cut to capacity - 1 bytes, its length.
    int16_t (*error)(OdbcHandle env, OdbcHandle dbc, OdbcHandle stmt, char *state, int32_t *nativeError, char *message,
                     int capacity, int16_t *length);
    int16_t (*freeStatement)(OdbcHandle stmt);  // SQL_DROP
    int16_t (*disconnect)(OdbcHandle dbc);
    int16_t (*freeConnection)(OdbcHandle dbc);
    int16_t (*freeEnvironment)(OdbcHandle env);
};

// The table in use: the platform's driver manager unless a test installed its own.
const OdbcCalls &Odbc();
// The platform's own table (for wrappers that forward to it).
const OdbcCalls &PlatformOdbc();
// Installs a table; null restores the platform's.
void SetOdbcCalls(const OdbcCalls *calls);

}  // namespace rukht
