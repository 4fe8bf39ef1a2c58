// The database store's connection: its library-wide state, the connection to a database file
// or a data source, the table name as a quoted identifier, the description of the table's
// columns, the error texts with their ODBC diagnostic, and the release of every handle.
#include <cstdio>
#include <cstring>

#include "platform/text_encoding.h"
#include "store/file_path.h"
#include "store/mdb_connection_string.h"
#include "store/mdb_state.h"
#include "store/mdb_store.h"

namespace rukht {
namespace {

MdbState g_state;

}  // namespace

const char kNoDatabaseFileMessage[] = "指定されたデータベースファイルは存在しません";

namespace {

// The text of a fixed-size field that may fill it without a terminator.
size_t FieldLength(const char *field, size_t size) { return strnlen(field, size - 1); }

void Wipe(char *buffer, size_t size) {
    volatile char *p = buffer;
    for (size_t i = 0; i < size; ++i) p[i] = 0;
}

bool IsPlainNameCharacter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

MdbState &Mdb() { return g_state; }

int DescribedColumns() {
    int n = g_state.columnCount;
    if (n < 0) return 0;
    return n < kMdbMaxColumns ? n : kMdbMaxColumns;
}

void MdbErrorText(char *message, OdbcHandle env, OdbcHandle dbc, OdbcHandle stmt, const char *text) {
    char state[6] = {0};
    char diagnostic[256] = {0};
    int32_t nativeError = 0;
    int16_t length = 0;
    int16_t rc = Odbc().error(env, dbc, stmt, state, &nativeError, diagnostic, sizeof diagnostic, &length);
    if (!OdbcSucceeded(rc)) {
        StoreFailure(message, text);
        return;
    }
    int shown = static_cast<int>(strnlen(diagnostic, sizeof diagnostic - 1));
    if (length >= 0 && length < shown) shown = length;
    char whole[kStoreMessageSize + sizeof diagnostic + 32];
    std::snprintf(whole, sizeof whole, "%s\r\n%s (%d) %.*s", text, state, static_cast<int>(nativeError), shown,
                  diagnostic);
    StoreFailure(message, whole);
}

void StatementError(char *message, const char *text) {
    MdbErrorText(message, g_state.environment, g_state.connection, g_state.statement, text);
}

bool MdbConnect(const char *path, const MdbSet *mdb, char *message) {
    MdbClose();  // one database at a time, whatever the last transfer left
    MdbState &s = g_state;
    const bool dataSource = NamesDataSource(mdb);
    if (!dataSource && (path == nullptr || !FileExists(path))) {
        StoreFailure(message, kNoDatabaseFileMessage);
        return false;
    }
    if (!OdbcSucceeded(Odbc().allocEnvironment(&s.environment))) {
        s.environment = nullptr;
        MdbErrorText(message, nullptr, nullptr, nullptr, "データベース環境ハンドル作成に失敗しました");
        return false;
    }
    if (!OdbcSucceeded(Odbc().setOdbcVersion3(s.environment))) {
        MdbErrorText(message, s.environment, nullptr, nullptr, "環境属性設定に失敗しました");
        return false;
    }
    if (!OdbcSucceeded(Odbc().allocConnection(s.environment, &s.connection))) {
        s.connection = nullptr;
        MdbErrorText(message, s.environment, nullptr, nullptr, "データベース接続ハンドル作成に失敗しました");
        return false;
    }
    static char connection[kConnectionStringSize];
    bool built = BuildConnectionString(path, mdb, connection, message);
    // A server's driver asked to complete a refused login tries a dialog (MariaDB's reports
    // "Dialog failed" instead of the server's reason): data sources are connected without.
    int16_t rc = built ? Odbc().driverConnect(s.connection, connection, dataSource) : kOdbcError;
    Wipe(connection, sizeof connection);
    if (!built) return false;
    if (!OdbcSucceeded(rc)) {
        MdbErrorText(message, s.environment, s.connection, nullptr, "データベース接続に失敗しました");
        return false;
    }
    s.connected = true;
    if (!OdbcSucceeded(Odbc().allocStatement(s.connection, &s.statement))) {
        s.statement = nullptr;
        MdbErrorText(message, s.environment, s.connection, nullptr, "ステートメントハンドル作成に失敗しました");
        return false;
    }
    // A database file's driver reads the platform's text; a server is told what it gets.
    return !dataSource || TellServerTextEncoding(message);
}

bool CheckDatabaseTarget(const MdbSet &mdb, const char *path, char *message) {
    bool reached = MdbConnect(path, &mdb, message) && QuoteTableName(&mdb, message) && DescribeTable(message);
    MdbClose();
    return reached;
}

// The name enters every query between the driver's identifier quote characters. A name
// holding one of them could close the identifier early, so it is refused; a driver without
// quoted identifiers gets only names of letters, digits and underscores.
bool QuoteTableName(const MdbSet *mdb, char *message) {
    MdbState &s = g_state;
    char quote[8] = {0};
    if (!OdbcSucceeded(Odbc().identifierQuote(s.connection, quote, sizeof quote))) quote[0] = ' ';
    s.quoteOpen = quote[0] == ' ' ? '\0' : quote[0];
    s.quoteClose = s.quoteOpen == '[' ? ']' : s.quoteOpen;

    const char *name = mdb ? mdb->tablename : "";
    size_t n = mdb ? FieldLength(mdb->tablename, sizeof mdb->tablename) : 0;
    bool usable = n > 0;
    // Character by character: the second byte of a double-byte character may look like a
    // quote character ('`', '[' or ']'), but it is part of its character. A lead byte not
    // followed by a second byte is a character of its own, so the byte after it is looked at.
    for (size_t i = 0; i < n && usable; i += Cp932CharacterLength(name, i, n)) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (s.quoteOpen == '\0') usable = IsPlainNameCharacter(c);
        else usable = c != static_cast<unsigned char>(s.quoteOpen) && c != static_cast<unsigned char>(s.quoteClose);
    }
    if (!usable) {
        StoreFailure(message, "テーブル名に使用できない文字が含まれています");
        return false;
    }
    if (s.quoteOpen == '\0') std::snprintf(s.quotedTable, sizeof s.quotedTable, "%.*s", static_cast<int>(n), name);
    else
        std::snprintf(s.quotedTable, sizeof s.quotedTable, "%c%.*s%c", s.quoteOpen, static_cast<int>(n), name,
                      s.quoteClose);
    return true;
}

bool DescribeTable(char *message) {
    MdbState &s = g_state;
    char query[128];
    std::snprintf(query, sizeof query, "SELECT * FROM %s", s.quotedTable);
    if (!OdbcSucceeded(Odbc().prepare(s.statement, query))) {
        StatementError(message, "ステートメントの準備に失敗しました");
        return false;
    }
    s.columnCount = 0;
    if (!OdbcSucceeded(Odbc().numResultCols(s.statement, &s.columnCount))) {
        StatementError(message, "列数の取得に失敗しました");
        return false;
    }
    std::memset(s.columnNames, 0, sizeof s.columnNames);
    std::memset(s.columnTypes, 0, sizeof s.columnTypes);
    std::memset(s.columnSizes, 0, sizeof s.columnSizes);
    std::memset(s.decimalDigits, 0, sizeof s.decimalDigits);
    std::memset(s.nameLengths, 0, sizeof s.nameLengths);
    std::memset(s.nullability, 0, sizeof s.nullability);
    for (int c = 0; c < DescribedColumns(); ++c) {
        OdbcColumn column{};
        if (!OdbcSucceeded(Odbc().describeCol(s.statement, c + 1, &column))) {
            StatementError(message, "列情報取得に失敗しました");
            return false;
        }
        std::memcpy(s.columnNames[c], column.name, sizeof s.columnNames[c]);
        s.columnNames[c][63] = '\0';
        s.nameLengths[c] = column.nameLength;
        s.columnTypes[c] = column.dataType;
        s.columnSizes[c] = column.columnSize;
        s.decimalDigits[c] = column.decimalDigits;
        s.nullability[c] = column.nullable;
    }
    return true;
}

void MdbClose() {
    MdbState &s = g_state;
    if (s.statement) Odbc().freeStatement(s.statement);
    if (s.connection) {
        if (s.connected) Odbc().disconnect(s.connection);
        Odbc().freeConnection(s.connection);
    }
    if (s.environment) Odbc().freeEnvironment(s.environment);
    s.statement = s.connection = s.environment = nullptr;
    s.connected = false;
}

}  // namespace rukht
