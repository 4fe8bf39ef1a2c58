// Download from the database store: the row count, which column fills which position of the
// terminal record (by position or by column name), and one record per fetched row.
#include <cstdio>
#include <cstring>

#include "store/mdb_state.h"
#include "store/mdb_store.h"
#include "store/text_records.h"

namespace rukht {
namespace {

const char kCountFailed[] = "レコード件数の取得ができませんでした";

// SELECT COUNT(*) on the table; the statement is free again afterwards.
bool CountRows(int32_t *total, char *message) {
    MdbState &s = Mdb();
    char query[128];
    std::snprintf(query, sizeof query, "SELECT COUNT(*) FROM %s", s.quotedTable);
    if (Odbc().execDirect(s.statement, query) != kOdbcSuccess) {
        StatementError(message, kCountFailed);
        return false;
    }
    int32_t count = 0;
    if (!OdbcSucceeded(Odbc().bindLongColumn(s.statement, 1, &count))) {
        StatementError(message, kCountFailed);
        return false;
    }
    int16_t rc = Odbc().fetch(s.statement);
    if (rc == kOdbcNoData) {
        std::snprintf(message, kStoreMessageSize, "%s", kCountFailed);
        return false;
    }
    if (!OdbcSucceeded(rc)) {
        StatementError(message, kCountFailed);
        return false;
    }
    *total = count;
    Odbc().cancel(s.statement);
    return true;
}

// The first described column with a non-empty name equal to the item's, byte for byte;
// 0 for none.
int ColumnNamed(const char (&itemName)[32]) {
    const MdbState &s = Mdb();
    size_t n = strnlen(itemName, sizeof itemName);
    if (n == 0) return 0;
    for (int c = 0; c < DescribedColumns(); ++c)
        if (std::strlen(s.columnNames[c]) == n && std::memcmp(s.columnNames[c], itemName, n) == 0) return c + 1;
    return 0;
}

// The output order of the terminal record, in column numbers.
void MapColumnsToPositions(const EditTbl *editTbl) {
    MdbState &s = Mdb();
    int16_t *order = s.columnOrder;
    const int described = DescribedColumns();
    std::memset(s.columnOrder, 0, sizeof s.columnOrder);
    if (editTbl == nullptr) {
        for (int k = 0; k < described; ++k) order[k] = static_cast<int16_t>(k + 1);
        return;
    }
    int columnOfItem[kMaxItems + 1] = {0};
    for (int i = 1; i <= kMaxItems; ++i)
        columnOfItem[i] = editTbl->nametype == 1 ? i : ColumnNamed(editTbl->itname[i - 1]);
    for (int e = 0; e < kMaxItems; ++e) {
        int k = editTbl->out_itno[e];
        if (k == 0) break;
        bool mapped = k >= 1 && k <= kMaxItems && columnOfItem[k] != 0;
        order[e] = mapped ? static_cast<int16_t>(columnOfItem[k]) : EmptyItem;
    }
}

}  // namespace

bool MdbOpenDownload(const char *path, const EditTbl *editTbl, const MdbSet *mdb, int32_t *total, char *message) {
    *total = 0;
    if (!MdbConnect(path, mdb, message)) return false;
    if (!QuoteTableName(mdb, message)) return false;
    if (!CountRows(total, message)) return false;
    if (!DescribeTable(message)) return false;
    MapColumnsToPositions(editTbl);

    MdbState &s = Mdb();
    if (Odbc().execute(s.statement) != kOdbcSuccess) {
        StatementError(message, "データの追加に失敗しました");
        return false;
    }
    for (int c = 0; c < DescribedColumns(); ++c) {
        if (!OdbcSucceeded(Odbc().bindTextColumn(s.statement, c + 1, s.values[c], kMdbValueSize, &s.valueLengths[c]))) {
            StatementError(message, "インターフェース設定に失敗しました");
            return false;
        }
    }
    return true;
}

bool MdbReadRecord(char *record, int capacity, bool *endOfData, char *message) {
    MdbState &s = Mdb();
    *endOfData = false;
    if (capacity > 0) record[0] = '\0';
    int16_t rc = Odbc().fetch(s.statement);
    if (rc == kOdbcNoData) {
        *endOfData = true;
        return true;
    }
    if (!OdbcSucceeded(rc)) {
        StatementError(message, "データベースの読み込みができませんでした");
        return false;
    }
    // Field k holds column k+1: the output order counts in column numbers.
    FieldList fields{};
    fields.count = DescribedColumns();
    for (int c = 0; c < kMaxItems; ++c)
        fields.items[c] = c < fields.count ? (s.valueLengths[c] == kOdbcNullData ? "" : s.values[c]) : nullptr;
    OutputOrder order;
    std::memcpy(order.items, s.columnOrder, sizeof order.items);
    JoinFields(fields, order, ',', kNoQuote, record, capacity);
    return true;
}

}  // namespace rukht
