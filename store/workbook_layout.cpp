// What an existing workbook or a template already holds that an upload must follow: its
// sheet names, and for item names matched against title rows, which field goes into which
// column of each sheet.
#include <cstring>

#include "store/text_records.h"
#include "store/workbook_store.h"

namespace rukht {
namespace {

constexpr int kItemNameSize = sizeof(EditTbl{}.itname[0]);

bool IsItemNumber(int item) { return item >= 1 && item <= kMaxItems; }

// The map of sheet s from its title row: each output item goes into the first column whose
// title is its name; columns without an item stay empty, and those at the end end the map.
void MatchTitleRow(int sheet, const EditTbl *editTbl, const XlsSet *xls) {
    int16_t *map = Book().columnMap[sheet];
    for (int c = 0; c < kBookColumns; ++c) map[c] = EmptyItem;

    char titles[kBookColumns][kTitleSize];
    int titleCount = ReadTitleRow(xls, titles);
    for (int k = 0; k < kBookColumns; ++k) {
        int item = editTbl->out_itno[k];
        if (item == 0) break;
        if (!IsItemNumber(item)) continue;
        for (int c = 0; c < titleCount; ++c) {
            if (ItemNameEquals(editTbl, item, titles[c])) {
                map[c] = static_cast<int16_t>(item);
                break;
            }
        }
    }
    for (int c = kBookColumns - 1; c >= 0 && map[c] == EmptyItem; --c) map[c] = 0;
}

}  // namespace

int ReadTitleRow(const XlsSet *xls, char titles[kBookColumns][kTitleSize]) {
    int row = xls->titlerow - 1;
    int count = 0;
    for (int c = 0; c < kBookColumns; ++c) {
        if (!SelectCell(c, row) || !ReadCell(titles[c], kTitleSize)) break;
        ++count;
    }
    return count;
}

// An empty name matches nothing: unnamed items would otherwise all claim the first untitled
// column.
bool ItemNameEquals(const EditTbl *editTbl, int item, const char *text) {
    if (!IsItemNumber(item)) return false;
    const char *name = editTbl->itname[item - 1];
    size_t length = strnlen(name, kItemNameSize);
    return length > 0 && std::strlen(text) == length && std::memcmp(name, text, length) == 0;
}

bool ReadBookLayout(const char *book, const EditTbl *editTbl, const XlsSet *xls) {
    if (!WorkbookLibraryBound() || Xls().readBook(book, 0) == 0) return false;
    std::memset(Book().columnMap, 0, sizeof Book().columnMap);
    Book().sheetCount = 0;

    for (int s = 0; s < kBookSheets; ++s) {
        if (Xls().getSheetName(s, Book().sheetNames[s], kSheetNameSize) == 0) {
            Book().sheetNames[s][0] = '\0';
            break;
        }
        Book().sheetNames[s][kSheetNameSize - 1] = '\0';
        if (editTbl == nullptr) {
            SetNumberedMap(s);
        } else if (editTbl->nametype == 1) {
            SetOrderMap(s, editTbl->out_itno);
        } else {
            if (Xls().sheetNo(s) == 0) {
                Xls().closeBook(1);
                return false;
            }
            MatchTitleRow(s, editTbl, xls);
        }
        Book().sheetCount = s + 1;
    }
    Xls().closeBook(1);

    for (int s = Book().sheetCount; s < kBookSheets; ++s) SetNumberedMap(s);
    return true;
}

}  // namespace rukht
