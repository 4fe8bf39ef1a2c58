// The menu and text/CSV stores as the engines see them (kinds 2 and 16): one open text file
// at a time, the state of the running transfer.
#include "store/file_path.h"
#include "store/record_store.h"
#include "store/text_store.h"

namespace rukht {
namespace {

// The one text file of the running transfer.
TextStore g_textStore;

const char kOpenError[] = "ファイルオープンエラー";
const char kWriteError[] = "レコード受信 : 書き込みエラー";

bool TextUploadOpen(const char *path, const char *, const EditTbl *, const void *sub,
                    char *message) {
    return TextOpenUpload(&g_textStore, path, static_cast<const CsvSet *>(sub)) ||
           StoreFailure(message, kOpenError);
}

bool TextUploadWrite(char *record, const EditTbl *editTbl, const void *sub, char *message) {
    return TextWriteRecord(&g_textStore, record, editTbl, static_cast<const CsvSet *>(sub)) ||
           StoreFailure(message, kWriteError);
}

bool TextDownloadOpen(const char *path, const EditTbl *, const void *sub, int32_t *total,
                      char *, char *message) {
    return TextOpenDownload(&g_textStore, path, static_cast<const CsvSet *>(sub), total) ||
           StoreFailure(message, kOpenError);
}

bool MenuDownloadOpen(const char *path, const EditTbl *, const void *, int32_t *total,
                      char *barcodeLine, char *message) {
    return MenuOpenDownload(&g_textStore, path, total, barcodeLine, kBarcodeLineSize) ||
           StoreFailure(message, kOpenError);
}

StoreRead TextDownloadRead(char *record, int capacity, const EditTbl *editTbl,
                           const void *sub, char *) {
    return ReadStoreRecord(&g_textStore, record, capacity, editTbl,
                           static_cast<const CsvSet *>(sub))
               ? StoreRead::Record
               : StoreRead::End;
}

StoreRead MenuDownloadRead(char *record, int capacity, const EditTbl *, const void *,
                           char *) {
    // Menu lines go out unchanged, whatever item table or CSV options the job carries.
    return ReadStoreRecord(&g_textStore, record, capacity, nullptr, nullptr) ? StoreRead::Record
                                                                             : StoreRead::End;
}

// Every line is on disk once written, so closing loses nothing.
bool TextStoreClose(char *) {
    TextClose(&g_textStore);
    return true;
}

// A file to be written needs its folder; one to be sent must be there.
bool TextCheckTarget(const StoreTarget &target, char *message) {
    const bool openable = !target.upload                ? FileExists(target.path)
                          : target.namedByTerminal ? FolderExists(target.path)
                                                   : FileCanBeMade(target.path);
    return openable || StoreFailure(message, kOpenError);
}

}  // namespace

extern const RecordStore kMenuStore = {
    kStoreMenu,       "", nullptr, nullptr, nullptr, MenuDownloadOpen, MenuDownloadRead, TextStoreClose,
    TextCheckTarget,
};

extern const RecordStore kTextStore = {
    kStoreText,       ".CSV",           nullptr,        TextUploadOpen,  TextUploadWrite,
    TextDownloadOpen, TextDownloadRead, TextStoreClose, TextCheckTarget,
};

}  // namespace rukht
