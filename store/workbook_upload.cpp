// Upload into a workbook: preparing it (template, existing workbook or a new one), choosing
// the sheet of each record (one sheet, or by a field's value as sheet number or sheet name),
// the title row of a sheet's first use, and the record's cells.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/text_encoding.h"
#include "store/file_path.h"
#include "store/text_records.h"
#include "store/workbook_store.h"
#include "xlsbook/sheet_name_case.h"

namespace rukht {
namespace {

constexpr int kPathSize = 1024;
constexpr int kNewBookSheets = 10;
constexpr char kUndividedKey[] = "DummyName";

// The first 31 bytes of the selecting field; a double-byte character that would be cut in
// half is left out whole. Empty when the record has no such field.
void SheetKey(const FieldList &fields, int fieldCount, int item, char key[kSheetNameSize]) {
    key[0] = '\0';
    if (item < 1 || item > fieldCount || fields.items[item - 1] == nullptr) return;
    const char *field = fields.items[item - 1];
    CopyCp932Text(field, std::strlen(field), key, kSheetNameSize);
}

// Leading blanks, an optional sign, digits; no digits give 0. Values beyond the 32-bit range
// saturate, as strtol does where long has 32 bits.
int32_t ParseSheetNumber(const char *key) {
    long long number = std::strtoll(key, nullptr, 10);
    if (number > INT32_MAX) return INT32_MAX;
    if (number < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(number);
}

bool SelectSheet(int sheet, char *message) {
    if (Xls().sheetNo(sheet) == 0) return StoreFailure(message, "シートが選択できませんでした");
    return true;
}

bool AddSheet(char *message) {
    if (Xls().addSheet(1) == 0) return StoreFailure(message, "シートが追加できませんでした");
    ++Book().sheetCount;
    return true;
}

bool ChooseNumberedSheet(const char *key, int *sheet, char *message) {
    int32_t number = ParseSheetNumber(key);
    if (number > kBookSheets) {
        std::snprintf(message, kStoreMessageSize, "シート番号（%d）が制限値を超えるため、シートが作成できません",
                      static_cast<int>(number));
        return false;
    }
    if (number < 1) return StoreFailure(message, "シート番号が０以下のため、シートが作成できません");
    *sheet = static_cast<int>(number - 1);
    while (*sheet >= Book().sheetCount && Book().sheetCount < kBookSheets) {
        if (!AddSheet(message)) return false;
    }
    return SelectSheet(*sheet, message);
}

// Excel takes names that differ only in case for one; so does the workbook library, which
// would refuse a second sheet of such a name.
bool SameSheetName(const char *a, const char *b) {
    std::u16string wideA, wideB;
    if (!Cp932ToUtf16(a, &wideA) || !Cp932ToUtf16(b, &wideB)) return std::strcmp(a, b) == 0;
    return xlsbook::SameSheetName(wideA, wideB);
}

bool ChooseNamedSheet(const char *key, int *sheet, char *message) {
    // An empty name is no sheet name: the record lacks the field, or the field is empty.
    if (key[0] == '\0') return StoreFailure(message, "シート名が空のため、シートが選択できませんでした");
    int i = 0;
    const WorkbookState &book = Book();
    while (i < book.sheetCount && book.sheetNames[i][0] != '\0' && !SameSheetName(book.sheetNames[i], key)) ++i;
    if (i == kBookSheets) return StoreFailure(message, "シート数が制限値を超えるため、新シートは作成できません");
    if (i == Book().sheetCount && !AddSheet(message)) return false;
    if (!SelectSheet(i, message)) return false;
    if (Book().sheetNames[i][0] == '\0' && Xls().putSheetName(key) == 0)
        return StoreFailure(message, "シート名が設定できませんでした");
    *sheet = i;
    return true;
}

// A field beginning with "0" is written as text, so that its leading zeros stay.
bool WriteCell(const char *field) {
    if (field[0] == '0') return Xls().putStr(field, 0) != 0;
    return Xls().putValue(field, 0) != 0;
}

}  // namespace

bool OpenUploadBook(const char *path, const char *folder, const EditTbl *editTbl, const XlsSet *xls, char *message) {
    for (int s = 0; s < kBookSheets; ++s) {
        Book().sheetNames[s][0] = '\0';
        Book().nextRow[s] = xls->startrow - 1;
    }
    Book().sheetCount = 0;
    Book().writable = false;
    if (!WorkbookLibraryBound()) return StoreFailure(message, "必要なライブラリが見つかりません");

    char templateName[sizeof xls->tmplatename + 1];
    std::memcpy(templateName, xls->tmplatename, sizeof xls->tmplatename);
    templateName[sizeof xls->tmplatename] = '\0';

    bool opened;
    if (templateName[0] != '\0') {
        char templatePath[kPathSize];
        ResolveFilePath(folder != nullptr ? folder : "", templateName, templatePath, kPathSize);
        if (!FileExists(templatePath)) return StoreFailure(message, "テンプレートがありません");
        if (!ReadBookLayout(templatePath, editTbl, xls)) return StoreFailure(message, "テンプレートが読めません");
        opened = Xls().openBook(path, templatePath, 0) != 0;
    } else if (FileExists(path)) {
        if (!ReadBookLayout(path, editTbl, xls)) return StoreFailure(message, "ファイルが読めません");
        opened = Xls().openBook(path, nullptr, 0) != 0;
    } else {
        // Sheets added later to a new workbook take the same map as its first ten.
        for (int s = 0; s < kBookSheets; ++s) {
            if (editTbl != nullptr) SetOrderMap(s, editTbl->out_itno);
            else SetNumberedMap(s);
        }
        Book().sheetCount = kNewBookSheets;
        int version = xls->xls_type == 2 ? 95 : 97;
        if (Xls().createBook(path, version, kNewBookSheets, 0) == 0)
            return StoreFailure(message, "ファイルが作成できません");
        opened = true;
    }
    if (!opened) return StoreFailure(message, "ファイルがオープンできません");
    Book().writable = true;  // from here on the workbook holds what CloseBook must write out
    if (Xls().sheetNo(0) == 0) return StoreFailure(message, "シートが選択できません");
    return true;
}

bool WriteTitleRow(int sheet, const EditTbl *editTbl, const XlsSet *xls, char *message) {
    if (editTbl == nullptr || xls == nullptr || xls->startrow < 1 || editTbl->nametype != 2) return true;
    for (int c = 0; c < kBookColumns && Book().columnMap[sheet][c] != 0; ++c) {
        int item = Book().columnMap[sheet][c];
        if (item < 1 || item > kMaxItems) continue;
        char name[sizeof editTbl->itname[0] + 1];
        std::memcpy(name, editTbl->itname[item - 1], sizeof editTbl->itname[0]);
        name[sizeof editTbl->itname[0]] = '\0';
        if (!SelectCell(c, xls->titlerow - 1)) return StoreFailure(message, "セルが選択できませんでした");
        if (Xls().putStr(name, 0) == 0) return StoreFailure(message, "データの書き込みに失敗しました");
    }
    return true;
}

bool WriteBookRecord(char *record, const EditTbl *editTbl, const XlsSet *xls, char *message) {
    if (!WorkbookLibraryBound()) return StoreFailure(message, "必要なライブラリが見つかりません");
    FieldList fields;
    int fieldCount = SplitFields(record, ',', kNoQuote, &fields);
    if (fieldCount > kMaxItems) fieldCount = kMaxItems;

    int sheet = 0;
    char key[kSheetNameSize];
    if (xls->spsheet == 2) {
        SheetKey(fields, fieldCount, xls->shselectitem, key);
        bool chosen = xls->shselect == 1 ? ChooseNumberedSheet(key, &sheet, message)
                                         : ChooseNamedSheet(key, &sheet, message);
        if (!chosen) return false;
    } else {
        std::snprintf(key, sizeof key, "%s", kUndividedKey);
    }

    if (Book().sheetNames[sheet][0] == '\0') {
        if (!WriteTitleRow(sheet, editTbl, xls, message)) return false;
        std::snprintf(Book().sheetNames[sheet], kSheetNameSize, "%s", key);
    }

    const int16_t *map = Book().columnMap[sheet];
    for (int c = 0; c < kBookColumns && map[c] != 0; ++c) {
        int item = map[c];
        if (item < 1 || item > fieldCount) continue;  // 9999 and items the record lacks
        const char *field = fields.items[item - 1];
        if (!SelectCell(c, Book().nextRow[sheet])) return StoreFailure(message, "セルが選択できませんでした");
        if (field == nullptr || field[0] == '\0') continue;
        if (!WriteCell(field)) return StoreFailure(message, "データの書き込みに失敗しました");
    }
    ++Book().nextRow[sheet];
    return true;
}

}  // namespace rukht
