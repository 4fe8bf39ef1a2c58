// ODBC through the platform's driver manager (unixODBC on POSIX, odbc32 on Windows), one
// implementation for both. The library speaks code page 932; the drivers speak the platform's
// text (text_encoding.h): this edge converts the connection string, queries, column names,
// diagnostics and bound values. Bound values therefore live in buffers of this file and are
// converted at execute and fetch, and a fetched value cut to the caller's capacity never ends
// in half a double-byte character.
#include "platform/odbc_calls.h"

#if defined(_WIN32)
#include <windows.h>  // before the ODBC headers, which build on its types
#endif
#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <string>

#include "platform/text_encoding.h"

namespace rukht {
namespace {

// A 255-byte code page 932 value takes at most 765 bytes of UTF-8.
constexpr int kNativeCapacity = 1024;

struct Binding {
    bool bound = false;
    char *value = nullptr;  // the caller's code page 932 buffer
    int capacity = 0;
    int32_t *length = nullptr;
    SQLLEN nativeLength = 0;
    char native[kNativeCapacity];
};

// Our statement handle: the driver's, with the buffers the driver reads and fills.
struct Statement {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    Binding parameters[kOdbcMaxBindings];
    Binding columns[kOdbcMaxBindings];
};

Statement *AsStatement(OdbcHandle stmt) { return static_cast<Statement *>(stmt); }
SQLHSTMT DriverStatement(OdbcHandle stmt) { return stmt ? AsStatement(stmt)->handle : SQL_NULL_HSTMT; }

// Copies code page 932 text into out (capacity bytes), never splitting a double-byte
// character; returns the bytes copied.
int CopyCp932(const std::string &text, char *out, int capacity) {
    return static_cast<int>(CopyCp932Text(text.data(), text.size(), out, capacity > 0 ? capacity : 0));
}

// A text that the driver cannot be given is refused at this edge, before the driver sees it.
// One whose characters the driver's code page lacks (Japanese text for the ANSI driver of an
// English Windows) is reported by Error, as the driver reports its own failures, until the
// next call that hands the driver a text; bytes that are no code page 932 at all have no such
// report.
thread_local bool g_textRefused = false;
constexpr char kRefusedState[] = "22018";
constexpr char kRefusedMessage[] = "データベースドライバーの文字コードで表せない文字があります";

SQLRETURN RefuseText(const std::string &cp932) {
    std::u16string characters;
    g_textRefused = Cp932ToUtf16(cp932, &characters);
    return SQL_ERROR;
}

// Driver text back into code page 932, within the caller's capacity.
int FromNative(const char *native, char *out, int capacity) {
    return CopyCp932(LibraryTextOfDriver(native), out, capacity);
}

int16_t AllocEnvironment(OdbcHandle *env) {
    SQLHENV h = SQL_NULL_HENV;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h);
    *env = SQL_SUCCEEDED(rc) ? h : nullptr;
    return rc;
}

int16_t SetOdbcVersion3(OdbcHandle env) {
    return SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
}

int16_t AllocConnection(OdbcHandle env, OdbcHandle *dbc) {
    SQLHDBC h = SQL_NULL_HDBC;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_DBC, env, &h);
    *dbc = SQL_SUCCEEDED(rc) ? h : nullptr;
    return rc;
}

// The native copy holds the password too: it is wiped before it is freed.
void Wipe(std::string *s) {
    volatile char *p = s->empty() ? nullptr : &(*s)[0];
    for (size_t i = 0; i < s->size(); ++i) p[i] = 0;
}

int16_t DriverConnect(OdbcHandle dbc, const char *connectionString, bool noPrompt) {
    g_textRefused = false;
    std::string native;
    if (!DriverValueText(connectionString, &native)) {
        Wipe(&native);
        return RefuseText(connectionString);
    }
    SQLCHAR completed[1024];
    SQLSMALLINT completedLength = 0;
    SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR *>(&native[0]), SQL_NTS, completed,
                                    sizeof completed, &completedLength,
                                    noPrompt ? SQL_DRIVER_NOPROMPT : SQL_DRIVER_COMPLETE);
    Wipe(&native);
    std::memset(completed, 0, sizeof completed);
    return rc;
}

int16_t IdentifierQuote(OdbcHandle dbc, char *quote, int capacity) {
    char native[16] = {0};
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetInfo(dbc, SQL_IDENTIFIER_QUOTE_CHAR, native, sizeof native, &length);
    if (SQL_SUCCEEDED(rc)) FromNative(native, quote, capacity);
    return rc;
}

int16_t DbmsName(OdbcHandle dbc, char *name, int capacity) {
    char native[128] = {0};
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetInfo(dbc, SQL_DBMS_NAME, native, sizeof native, &length);
    if (capacity > 0) name[0] = '\0';
    if (SQL_SUCCEEDED(rc)) FromNative(native, name, capacity);
    return rc;
}

int16_t AllocStatement(OdbcHandle dbc, OdbcHandle *stmt) {
    *stmt = nullptr;
    SQLHSTMT h = SQL_NULL_HSTMT;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h);
    if (!SQL_SUCCEEDED(rc)) return rc;
    Statement *s = new Statement;
    s->handle = h;
    *stmt = s;
    return rc;
}

int16_t Prepare(OdbcHandle stmt, const char *query) {
    g_textRefused = false;
    std::string native;
    if (!DriverQueryText(query, &native)) return RefuseText(query);
    return SQLPrepare(DriverStatement(stmt), reinterpret_cast<SQLCHAR *>(&native[0]), SQL_NTS);
}

int16_t ExecDirect(OdbcHandle stmt, const char *query) {
    g_textRefused = false;
    std::string native;
    if (!DriverQueryText(query, &native)) return RefuseText(query);
    return SQLExecDirect(DriverStatement(stmt), reinterpret_cast<SQLCHAR *>(&native[0]), SQL_NTS);
}

int16_t NumResultCols(OdbcHandle stmt, int16_t *count) {
    SQLSMALLINT n = 0;
    SQLRETURN rc = SQLNumResultCols(DriverStatement(stmt), &n);
    *count = n;
    return rc;
}

int16_t DescribeCol(OdbcHandle stmt, int column, OdbcColumn *out) {
    SQLCHAR name[256] = {0};
    SQLSMALLINT nameLength = 0, dataType = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    SQLRETURN rc = SQLDescribeCol(DriverStatement(stmt), column, name, sizeof name, &nameLength, &dataType, &size,
                                  &digits, &nullable);
    if (!SQL_SUCCEEDED(rc)) return rc;
    out->nameLength = static_cast<int16_t>(FromNative(reinterpret_cast<char *>(name), out->name, sizeof out->name));
    out->dataType = dataType;
    out->columnSize = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
    out->decimalDigits = digits;
    out->nullable = nullable;
    return rc;
}

// The caller's buffer behind a driver buffer that the driver accepted.
void Attach(Binding *b, char *value, int capacity, int32_t *length) {
    b->bound = true;
    b->value = value;
    b->capacity = capacity;
    b->length = length;
}

bool ValidBinding(OdbcHandle stmt, int number) { return stmt != nullptr && number >= 1 && number <= kOdbcMaxBindings; }

int16_t BindTextParameter(OdbcHandle stmt, int number, int16_t sqlType, uint32_t columnSize, int16_t decimalDigits,
                          char *value, int capacity, int32_t *length) {
    if (!ValidBinding(stmt, number)) return kOdbcError;
    Binding &b = AsStatement(stmt)->parameters[number - 1];
    SQLRETURN rc = SQLBindParameter(DriverStatement(stmt), number, SQL_PARAM_INPUT, SQL_C_CHAR, sqlType, columnSize,
                                    decimalDigits, b.native, kNativeCapacity, &b.nativeLength);
    if (SQL_SUCCEEDED(rc)) Attach(&b, value, capacity, length);
    return rc;
}

void SetNative(Binding *b, const char *text, size_t n) {
    if (n > kNativeCapacity - 1) n = kNativeCapacity - 1;
    std::memcpy(b->native, text, n);
    b->native[n] = '\0';
}

// The caller's texts into the driver's buffers, just before they are read; false, with that
// text in `refused`, when one of them cannot be given to the driver.
bool StageParameters(Statement *s, std::string *refused) {
    for (Binding &b : s->parameters) {
        if (!b.bound) continue;
        if (*b.length == kOdbcNullData) {
            b.native[0] = '\0';
            b.nativeLength = SQL_NULL_DATA;
            continue;
        }
        size_t n = strnlen(b.value, b.capacity - 1);
        b.nativeLength = SQL_NTS;
        std::string native;
        const std::string value(b.value, n);
        if (!DriverValueText(value.c_str(), &native)) {
            *refused = value;
            return false;
        }
        SetNative(&b, native.data(), native.size());
    }
    return true;
}

int16_t Execute(OdbcHandle stmt) {
    if (stmt == nullptr) return SQL_INVALID_HANDLE;
    g_textRefused = false;
    std::string refused;
    if (!StageParameters(AsStatement(stmt), &refused)) return RefuseText(refused);
    return SQLExecute(DriverStatement(stmt));
}

int16_t BindLongColumn(OdbcHandle stmt, int column, int32_t *value) {
    if (!ValidBinding(stmt, column)) return kOdbcError;
    AsStatement(stmt)->columns[column - 1].bound = false;
    static_assert(sizeof(SQLINTEGER) == sizeof(int32_t), "SQL_C_SLONG is 32-bit");
    return SQLBindCol(DriverStatement(stmt), column, SQL_C_SLONG, value, 0, nullptr);
}

int16_t BindTextColumn(OdbcHandle stmt, int column, char *value, int capacity, int32_t *length) {
    if (!ValidBinding(stmt, column)) return kOdbcError;
    Binding &b = AsStatement(stmt)->columns[column - 1];
    SQLRETURN rc = SQLBindCol(DriverStatement(stmt), column, SQL_C_CHAR, b.native, kNativeCapacity, &b.nativeLength);
    if (SQL_SUCCEEDED(rc)) Attach(&b, value, capacity, length);
    return rc;
}

// The fetched row from the driver's buffers into the caller's.
void DeliverColumns(Statement *s) {
    for (Binding &b : s->columns) {
        if (!b.bound) continue;
        if (b.nativeLength == SQL_NULL_DATA) {
            b.value[0] = '\0';
            *b.length = kOdbcNullData;
            continue;
        }
        b.native[kNativeCapacity - 1] = '\0';
        *b.length = FromNative(b.native, b.value, b.capacity);
    }
}

int16_t Fetch(OdbcHandle stmt) {
    if (stmt == nullptr) return SQL_INVALID_HANDLE;
    SQLRETURN rc = SQLFetch(DriverStatement(stmt));
    if (SQL_SUCCEEDED(rc)) DeliverColumns(AsStatement(stmt));
    return rc;
}

int16_t Cancel(OdbcHandle stmt) {
    if (stmt == nullptr) return SQL_INVALID_HANDLE;
    SQLRETURN rc = SQLCancel(DriverStatement(stmt));
    // Drivers differ on whether a cancel closes an open cursor; closing it is always allowed.
    SQLFreeStmt(DriverStatement(stmt), SQL_CLOSE);
    SQLFreeStmt(DriverStatement(stmt), SQL_UNBIND);
    for (Binding &b : AsStatement(stmt)->columns) b.bound = false;
    return rc;
}

int16_t Error(OdbcHandle env, OdbcHandle dbc, OdbcHandle stmt, char *state, int32_t *nativeError, char *message,
              int capacity, int16_t *length) {
    SQLCHAR nativeState[6] = {0};
    SQLCHAR nativeMessage[1024] = {0};
    SQLINTEGER code = 0;
    SQLSMALLINT nativeLength = 0;
    state[0] = '\0';
    message[0] = '\0';
    *nativeError = 0;
    *length = 0;
    if (g_textRefused) {
        g_textRefused = false;
        std::memcpy(state, kRefusedState, sizeof kRefusedState);
        *length = static_cast<int16_t>(CopyCp932(kRefusedMessage, message, capacity));
        return SQL_SUCCESS;
    }
    SQLRETURN rc = SQLError(env, dbc, DriverStatement(stmt), nativeState, &code, nativeMessage, sizeof nativeMessage,
                            &nativeLength);
    if (!SQL_SUCCEEDED(rc)) return rc;
    std::memcpy(state, nativeState, 6);
    state[5] = '\0';
    *nativeError = code;
    *length = static_cast<int16_t>(FromNative(reinterpret_cast<char *>(nativeMessage), message, capacity));
    return rc;
}

int16_t FreeStatement(OdbcHandle stmt) {
    if (stmt == nullptr) return SQL_INVALID_HANDLE;
    Statement *s = AsStatement(stmt);
    SQLRETURN rc = SQLFreeHandle(SQL_HANDLE_STMT, s->handle);
    delete s;
    return rc;
}

int16_t Disconnect(OdbcHandle dbc) { return SQLDisconnect(dbc); }
int16_t FreeConnection(OdbcHandle dbc) { return SQLFreeHandle(SQL_HANDLE_DBC, dbc); }
int16_t FreeEnvironment(OdbcHandle env) { return SQLFreeHandle(SQL_HANDLE_ENV, env); }

const OdbcCalls kDriverManagerOdbc = {
    AllocEnvironment, SetOdbcVersion3, AllocConnection, DriverConnect,   IdentifierQuote, DbmsName,
    AllocStatement,   Prepare,         ExecDirect,      NumResultCols,   DescribeCol,     BindTextParameter,
    Execute,          BindLongColumn,  BindTextColumn,  Fetch,           Cancel,          Error,
    FreeStatement,    Disconnect,      FreeConnection,  FreeEnvironment,
};

}  // namespace

const OdbcCalls &PlatformOdbc() { return kDriverManagerOdbc; }

}  // namespace rukht
