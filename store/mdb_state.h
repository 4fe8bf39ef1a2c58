// The library-wide state of the database store and the steps its upload and download share:
// the connection, the table name as a quoted identifier, the description of the columns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "RukHTCom.h"
#include "platform/odbc_calls.h"

namespace rukht {

constexpr int kMdbMaxColumns = 30;
constexpr int kMdbValueSize = 256;

struct MdbState {
    OdbcHandle environment;
    OdbcHandle connection;
    bool connected;
    OdbcHandle statement;
    int16_t columnCount;  // as the driver reports it, may exceed kMdbMaxColumns
    char columnNames[kMdbMaxColumns][64];
    int16_t columnTypes[kMdbMaxColumns];
    uint32_t columnSizes[kMdbMaxColumns];
    int16_t decimalDigits[kMdbMaxColumns];
    int16_t nameLengths[kMdbMaxColumns];
    int16_t nullability[kMdbMaxColumns];
    // Upload: per column, the item number that fills it. Download: the output order of
    // column numbers.
    int16_t columnOrder[kMdbMaxColumns];
    char values[kMdbMaxColumns][kMdbValueSize];
    int32_t valueLengths[kMdbMaxColumns];
    // The table as a quoted identifier, and the quote characters that made it.
    char quotedTable[80];
    char quoteOpen;
    char quoteClose;
};

MdbState &Mdb();

// The columns that take part: the first 30 of the table.
int DescribedColumns();

// Checks mdb.tablename against the driver's identifier quote character and quotes it.
// False with the message when the name cannot be quoted safely.
bool QuoteTableName(const MdbSet *mdb, char *message);

// Prepares SELECT * on the table and describes its first 30 columns.
bool DescribeTable(char *message);

// After connecting to a data source: tells a server that needs it the encoding of the texts
// this side sends (text_encoding.h DriverTexts). False with the message when it refuses.
bool TellServerTextEncoding(char *message);

// The error text of the store's statement.
void StatementError(char *message, const char *text);

}  // namespace rukht
