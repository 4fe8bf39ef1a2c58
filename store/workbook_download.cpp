// Download from a workbook: only its first sheet is read. Which column gives which field of
// the record (by number, or by item names matched against the title row), how many rows there
// are (down to the first empty cell of the first field's column), and one record per row.
#include <cstring>

#include "store/file_path.h"
#include "store/text_records.h"
#include "store/workbook_store.h"

namespace rukht {
namespace {

constexpr int kCellSize = 256;

bool IsColumnNumber(int column) { return column >= 1 && column <= kBookColumns; }

// itemColumn[k]: the 1-based column of item k, 0 for none; by the title row for nametype 2.
void FindItemColumns(const EditTbl *editTbl, const XlsSet *xls, int itemColumn[kMaxItems + 1]) {
    std::memset(itemColumn, 0, sizeof(int) * (kMaxItems + 1));
    if (editTbl->nametype == 1) {
        for (int k = 1; k <= kMaxItems; ++k) itemColumn[k] = k;
        return;
    }
    char titles[kBookColumns][kTitleSize];
    int titleCount = ReadTitleRow(xls, titles);
    for (int k = 1; k <= kMaxItems; ++k) {
        for (int c = 0; c < titleCount; ++c) {
            if (ItemNameEquals(editTbl, k, titles[c])) {
                itemColumn[k] = c + 1;
                break;
            }
        }
    }
}

}  // namespace

void BuildReadColumns(const EditTbl *editTbl, const XlsSet *xls) {
    std::memset(Book().columnMap, 0, sizeof Book().columnMap);
    int16_t *map = Book().columnMap[0];
    if (editTbl == nullptr) {
        // Without an item table every one of the 30 columns is sent, as the upload's default
        // maps write them.
        SetNumberedMap(0);
        return;
    }
    int itemColumn[kMaxItems + 1];
    FindItemColumns(editTbl, xls, itemColumn);
    for (int k = 0; k < kBookColumns; ++k) {
        int item = editTbl->out_itno[k];
        if (item == 0) break;
        bool found = item >= 1 && item <= kMaxItems && itemColumn[item] != 0;
        map[k] = static_cast<int16_t>(found ? itemColumn[item] : EmptyItem);
    }
}

bool CountBookRows(int32_t *total, char *message) {
    *total = 0;
    Book().rowTotal = 0;
    int first = Book().columnMap[0][0];
    // No column gives the first field (an empty order, or an item without a column): no row
    // would yield a record.
    if (!IsColumnNumber(first)) return true;

    char cell[kCellSize];
    for (int row = Book().nextRow[0];; ++row) {
        if (!SelectCell(first - 1, row)) return StoreFailure(message, "セルが選択できませんでした");
        if (!ReadCell(cell, kCellSize)) return StoreFailure(message, "データの読み込みに失敗しました");
        if (cell[0] == '\0') {
            *total = row - Book().nextRow[0];
            Book().rowTotal = *total;
            return true;
        }
    }
}

bool OpenDownloadBook(const char *path, const EditTbl *editTbl, const XlsSet *xls, int32_t *total, char *message) {
    Book().sheetCount = 0;
    Book().nextRow[0] = xls->startrow - 1;
    Book().firstRow = Book().nextRow[0];
    Book().rowTotal = 0;
    *total = 0;
    if (!FileExists(path)) return StoreFailure(message, "ファイルがありません");
    if (!WorkbookLibraryBound()) return StoreFailure(message, "必要なライブラリが見つかりません");
    if (Xls().readBook(path, 0) == 0) return StoreFailure(message, "ファイルが読めません");
    if (Xls().sheetNo(0) == 0) return StoreFailure(message, "シートが選択できません");
    BuildReadColumns(editTbl, xls);
    return CountBookRows(total, message);
}

bool BookRowsLeft() { return Book().nextRow[0] - Book().firstRow < Book().rowTotal; }

bool ReadBookRecord(char *record, int capacity) {
    std::memset(record, 0, capacity);
    const int16_t *map = Book().columnMap[0];
    if (map[0] == EmptyItem) return true;

    // Only the columns the map names are read; the others would be dropped by the join.
    char texts[kBookColumns][kCellSize];
    FieldList fields = {};
    for (int c = 0; c < kBookColumns; ++c) {
        texts[c][0] = '\0';
        fields.items[c] = texts[c];
    }
    fields.count = kBookColumns;
    OutputOrder order = {};
    for (int k = 0; k < kBookColumns; ++k) {
        order.items[k] = map[k];
        int column = map[k];
        if (column == 0) break;
        if (!IsColumnNumber(column) || texts[column - 1][0] != '\0') continue;
        if (!SelectCell(column - 1, Book().nextRow[0])) continue;
        ReadCell(texts[column - 1], kCellSize);
    }
    JoinFields(fields, order, ',', kNoQuote, record, capacity);
    ++Book().nextRow[0];
    return true;
}

}  // namespace rukht
