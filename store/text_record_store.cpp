// The menu and text/CSV stores as the engines see them (kinds 2 and 16): one open text file
// at a time, the state of the running transfer.
#include <cstdio>

#include "store/file_path.h"
#include "store/record_store.h"
#include "store/text_store.h"

namespace rukht {
namespace {

// The one text file of the running transfer.
TextStore g_textStore;

const char kOpenError[] = "ファイルオープンエラー";
const char kWriteError[] = "レコード受信 : 書き込みエラー";
const char kKeptNote[] = "受信済みのレコードは ";
const char kNotReplacedNote[] = "ファイルの保存に失敗しました : 受信済みのレコードは ";

bool TextUploadOpen(const char *path, const char *, const EditTbl *, const void *sub, char *message) {
    return TextOpenUpload(&g_textStore, path, static_cast<const CsvSet *>(sub)) || StoreFailure(message, kOpenError);
}

bool TextUploadWrite(char *record, const EditTbl *editTbl, const void *sub, char *message) {
    return TextWriteRecord(&g_textStore, record, editTbl, static_cast<const CsvSet *>(sub)) ||
           StoreFailure(message, kWriteError);
}

// Why a download's file was refused: it cannot be opened, or a line holds a CR of its own.
bool DownloadOpenFailure(char *message) {
    if (g_textStore.crLine == 0) return StoreFailure(message, kOpenError);
    char text[kStoreMessageSize];
    std::snprintf(text, sizeof text, "%d 行目 : 改行でない CR を含むため送信できません", g_textStore.crLine);
    return StoreFailure(message, text);
}

bool TextDownloadOpen(const char *path, const EditTbl *, const void *sub, int32_t *total, char *, char *message) {
    return TextOpenDownload(&g_textStore, path, static_cast<const CsvSet *>(sub), total) ||
           DownloadOpenFailure(message);
}

bool MenuDownloadOpen(const char *path, const EditTbl *, const void *, int32_t *total, char *barcodeLine,
                      char *message) {
    return MenuOpenDownload(&g_textStore, path, total, barcodeLine, kBarcodeLineSize) || DownloadOpenFailure(message);
}

StoreRead TextDownloadRead(char *record, int capacity, const EditTbl *editTbl, const void *sub, char *) {
    return ReadStoreRecord(&g_textStore, record, capacity, editTbl, static_cast<const CsvSet *>(sub))
               ? StoreRead::Record
               : StoreRead::End;
}

StoreRead MenuDownloadRead(char *record, int capacity, const EditTbl *, const void *, char *) {
    // Menu lines go out unchanged, whatever item table or CSV options the job carries.
    return ReadStoreRecord(&g_textStore, record, capacity, nullptr, nullptr) ? StoreRead::Record : StoreRead::End;
}

// "<text><the file beside the target> に保存されています" into the message buffer: its whole path,
// or its name alone (it is in the target's folder) when the path leaves no room.
void NoteKeptBeside(char *message, const char *text) {
    const char *file = g_textStore.beside;
    const char *separator = LastPathSeparator(file);
    char note[kTextPathSize + 64];
    for (int tries = 0; tries < 2; ++tries) {
        const int n = std::snprintf(note, sizeof note, "%s%s に保存されています", text, file);
        if (n > 0 && n < kStoreMessageSize) break;
        if (separator != nullptr) file = separator + 1;
    }
    StoreFailure(message, note);
}

// Every line is on disk once written, so closing loses nothing; where an overwriting upload
// leaves its records is the message.
bool TextStoreClose(bool complete, char *message) {
    switch (TextCloseUpload(&g_textStore, complete)) {
    case UploadClose::InPlace: return true;
    case UploadClose::KeptBeside: NoteKeptBeside(message, kKeptNote); return true;
    case UploadClose::NotReplaced: NoteKeptBeside(message, kNotReplacedNote); return false;
    }
    return true;
}

// A file to be written needs its folder; one to be sent must be there.
bool TextCheckTarget(const StoreTarget &target, char *message) {
    const bool openable = !target.upload           ? FileExists(target.path)
                          : target.namedByTerminal ? FolderExists(target.path)
                                                   : FileCanBeMade(target.path);
    return openable || StoreFailure(message, kOpenError);
}

}  // namespace

extern const RecordStore kMenuStore = {
    kStoreMenu, "", nullptr, nullptr, nullptr, MenuDownloadOpen, MenuDownloadRead, TextStoreClose, TextCheckTarget,
};

extern const RecordStore kTextStore = {
    kStoreText,       ".CSV",           nullptr,        TextUploadOpen,  TextUploadWrite,
    TextDownloadOpen, TextDownloadRead, TextStoreClose, TextCheckTarget,
};

}  // namespace rukht
