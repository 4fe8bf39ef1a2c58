// Upload into the database store: which item fills which column (by position or by column
// name), the insert statement with its bound value buffers, and one row per record.
#include <cstdio>
#include <cstring>

#include "platform/text_encoding.h"
#include "store/mdb_state.h"
#include "store/mdb_store.h"
#include "store/text_records.h"

namespace rukht {
namespace {

bool NamesEqual(const char *columnName, const char (&itemName)[32]) {
    size_t n = strnlen(itemName, sizeof itemName);
    return n > 0 && std::strlen(columnName) == n && std::memcmp(columnName, itemName, n) == 0;
}

// For each column, the item number that fills it; 0 ends the list.
void MapItemsToColumns(const EditTbl *editTbl) {
    MdbState &s = Mdb();
    int16_t *order = s.columnOrder;
    const int described = DescribedColumns();
    if (editTbl == nullptr) {
        for (int j = 0; j < kMdbMaxColumns; ++j) order[j] = j < described ? j + 1 : 0;
        return;
    }
    if (editTbl->nametype == 1) {
        std::memcpy(order, editTbl->out_itno, sizeof s.columnOrder);
        return;
    }
    for (int j = 0; j < kMdbMaxColumns; ++j) order[j] = EmptyItem;
    for (int e = 0; e < kMdbMaxColumns; ++e) {
        int k = editTbl->out_itno[e];
        if (k == 0) break;
        if (k < 1 || k > kMaxItems) continue;
        for (int c = 0; c < described; ++c) {
            if (NamesEqual(s.columnNames[c], editTbl->itname[k - 1])) {
                order[c] = static_cast<int16_t>(k);  // a later entry for this column wins
                break;
            }
        }
    }
    for (int j = kMdbMaxColumns - 1; j >= 0 && order[j] == EmptyItem; --j) order[j] = 0;
}

// Appends text to out (capacity bytes); false when it does not fit.
bool Append(char *out, size_t capacity, size_t *used, const char *text, size_t n) {
    if (*used + n >= capacity) return false;
    std::memcpy(out + *used, text, n);
    *used += n;
    out[*used] = '\0';
    return true;
}

// A column name as a quoted identifier; a closing quote inside it is doubled. The second
// byte of a double-byte character is part of its character, never a quote.
bool AppendQuotedColumn(char *out, size_t capacity, size_t *used, const char *name) {
    const MdbState &s = Mdb();
    if (s.quoteOpen == '\0') return Append(out, capacity, used, name, std::strlen(name));
    if (!Append(out, capacity, used, &s.quoteOpen, 1)) return false;
    const size_t n = std::strlen(name);
    for (const char *p = name; *p;) {
        size_t width = Cp932CharacterLength(name, static_cast<size_t>(p - name), n);
        if (width == 1 && *p == s.quoteClose && !Append(out, capacity, used, p, 1)) return false;
        if (!Append(out, capacity, used, p, width)) return false;
        p += width;
    }
    return Append(out, capacity, used, &s.quoteClose, 1);
}

// INSERT with one marker per described column. A table of more than 30 columns gets the
// list of its first 30, so that the insert names exactly the columns it gives values for.
bool BuildInsert(char *out, size_t capacity) {
    const MdbState &s = Mdb();
    const int described = DescribedColumns();
    size_t used = 0;
    out[0] = '\0';
    if (!Append(out, capacity, &used, "INSERT INTO ", 12) ||
        !Append(out, capacity, &used, s.quotedTable, std::strlen(s.quotedTable)))
        return false;
    if (s.columnCount > kMdbMaxColumns) {
        for (int c = 0; c < described; ++c) {
            if (!Append(out, capacity, &used, c == 0 ? " (" : ", ", 2) ||
                !AppendQuotedColumn(out, capacity, &used, s.columnNames[c]))
                return false;
        }
        if (!Append(out, capacity, &used, ")", 1)) return false;
    }
    if (!Append(out, capacity, &used, " VALUES (", 9)) return false;
    for (int c = 0; c < described; ++c)
        if (!Append(out, capacity, &used, c == 0 ? "?" : ", ?", c == 0 ? 1 : 3)) return false;
    return Append(out, capacity, &used, ")", 1);
}

// Date/time columns take 04/03/15 as 2004-03-15: slashes become dashes, and a two-digit
// year in front gets its century.
void AdjustTimestamp(const char *item, char *value) {
    char text[kMdbValueSize];
    std::snprintf(text, sizeof text, "%s", item);
    for (char *p = text; *p; ++p)
        if (*p == '/') *p = '-';
    const char *dash = std::strchr(text, '-');
    size_t prefix = dash != nullptr && dash - text == 2 ? 2 : 0;
    size_t n = std::strlen(text);
    if (n > kMdbValueSize - 1 - prefix) n = kMdbValueSize - 1 - prefix;
    std::memcpy(value, "20", prefix);
    std::memcpy(value + prefix, text, n);
    value[prefix + n] = '\0';
}

}  // namespace

bool MdbOpenUpload(const char *path, const EditTbl *editTbl, const MdbSet *mdb, char *message) {
    if (!MdbConnect(path, mdb, message)) return false;
    if (!QuoteTableName(mdb, message)) return false;
    if (!DescribeTable(message)) return false;
    MapItemsToColumns(editTbl);

    MdbState &s = Mdb();
    static char query[8192];
    if (!BuildInsert(query, sizeof query) || !OdbcSucceeded(Odbc().prepare(s.statement, query))) {
        StatementError(message, "ステートメントの準備に失敗しました");
        return false;
    }
    for (int c = 0; c < DescribedColumns(); ++c) {
        s.values[c][0] = '\0';
        s.valueLengths[c] = kOdbcNullData;
        if (!OdbcSucceeded(Odbc().bindTextParameter(s.statement, c + 1, s.columnTypes[c], s.columnSizes[c],
                                                    s.decimalDigits[c], s.values[c], kMdbValueSize,
                                                    &s.valueLengths[c]))) {
            StatementError(message, "インターフェース設定に失敗しました");
            return false;
        }
    }
    return true;
}

bool MdbWriteRecord(char *record, const EditTbl *, const MdbSet *, char *message) {
    MdbState &s = Mdb();
    FieldList fields;
    SplitFields(record, ',', kNoQuote, &fields);

    const int described = DescribedColumns();
    for (int c = 0; c < described; ++c) {
        s.values[c][0] = '\0';
        s.valueLengths[c] = kOdbcNullData;
    }
    for (int j = 0; j < described; ++j) {
        int k = s.columnOrder[j];
        if (k == 0) break;
        if (k == EmptyItem || k < 1 || k > s.columnCount || k > kMaxItems) continue;
        const char *item = fields.items[k - 1];
        if (item == nullptr || item[0] == '\0') continue;
        if (s.columnTypes[j] == kOdbcTypeTimestamp) AdjustTimestamp(item, s.values[j]);
        else std::snprintf(s.values[j], kMdbValueSize, "%s", item);
        s.valueLengths[j] = kOdbcNts;
    }
    // A warning may mean a value was cut or changed on its way in: that is no clean insert.
    if (Odbc().execute(s.statement) != kOdbcSuccess) {
        StatementError(message, "データの追加に失敗しました");
        return false;
    }
    return true;
}

}  // namespace rukht
