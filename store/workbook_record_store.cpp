// The workbook store as the engines see it (kind 64): the run-time library is bound for each
// transfer, and a download ends after the rows counted when the workbook was opened.
#include "store/workbook_store.h"

#include <cstring>

#include "store/file_path.h"
#include "store/record_store.h"

namespace rukht {
namespace {

constexpr int kPathSize = 1024;

// The entry checks of the exports guarantee an XlsSet; a direct caller without one gets a
// failure instead of a null dereference.
const XlsSet *Settings(const void *sub, char *message) {
    if (sub == nullptr) StoreFailure(message, "パラメータエラー：ＸＬＳ情報が設定されていません");
    return static_cast<const XlsSet *>(sub);
}

bool OpenUpload(const char *path, const char *folder, const EditTbl *editTbl, const void *sub, char *message) {
    const XlsSet *xls = Settings(sub, message);
    return xls != nullptr && OpenUploadBook(path, folder, editTbl, xls, message);
}

bool WriteRecord(char *record, const EditTbl *editTbl, const void *sub, char *message) {
    const XlsSet *xls = Settings(sub, message);
    return xls != nullptr && WriteBookRecord(record, editTbl, xls, message);
}

bool OpenDownload(const char *path, const EditTbl *editTbl, const void *sub, int32_t *total, char *, char *message) {
    const XlsSet *xls = Settings(sub, message);
    return xls != nullptr && OpenDownloadBook(path, editTbl, xls, total, message);
}

StoreRead ReadRecord(char *record, int capacity, const EditTbl *, const void *, char *) {
    if (!BookRowsLeft()) return StoreRead::End;
    ReadBookRecord(record, capacity);
    return StoreRead::Record;
}

// An upload needs its template, when it names one, and the workbook or its folder; a download
// the workbook itself. The messages are those the opening of the book gives.
bool CheckTarget(const StoreTarget &target, char *message) {
    if (!target.upload) return FileExists(target.path) || StoreFailure(message, "ファイルがありません");
    const auto *xls = static_cast<const XlsSet *>(target.sub);
    if (xls != nullptr && xls->tmplatename[0] != '\0') {
        char templateName[sizeof xls->tmplatename + 1];
        std::memcpy(templateName, xls->tmplatename, sizeof xls->tmplatename);
        templateName[sizeof xls->tmplatename] = '\0';
        char templatePath[kPathSize];
        ResolveFilePath(target.folder, templateName, templatePath, kPathSize);
        if (!FileExists(templatePath)) return StoreFailure(message, "テンプレートがありません");
    }
    const bool placeable = target.namedByTerminal ? FolderExists(target.path) : FileCanBeMade(target.path);
    return placeable || StoreFailure(message, "ファイルが作成できません");
}

// The workbook is written out whether or not the upload ended well: the rows written stay.
bool Close(bool, char *message) { return CloseBook(message); }

}  // namespace

extern const RecordStore kWorkbookStore = {
    kStoreWorkbook, ".XLS", BindWorkbookLibrary, OpenUpload, WriteRecord, OpenDownload, ReadRecord, Close, CheckTarget,
};

}  // namespace rukht
