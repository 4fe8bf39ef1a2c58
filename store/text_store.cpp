// The text and menu file store: one open stream per transfer, opened, counted and read in the
// text mode of the library's files.
#include "store/text_store.h"

#include <cstring>

#include "platform/files.h"
#include "settings/setting_values.h"
#include "store/text_records.h"

namespace rukht {
namespace {

// Number of lines (in the pieces ReadFileLine reads) from here to the end; the text of the
// last one goes to `last` when given.
int32_t CountLines(FILE *file, char *last) {
    char line[kFileLineSize];
    int32_t lines = 0;
    if (last) last[0] = '\0';
    while (ReadFileLine(file, line)) {
        ++lines;
        if (last) std::memcpy(last, line, std::strlen(line) + 1);
    }
    return lines;
}

// A folder opens as a stream on POSIX and then reads as an empty file: without this test a
// download of a folder would end normally having sent nothing.
bool OpenForReading(TextStore *store, const char *path) {
    store->linesLeft = -1;
    store->file = QueryPath(path) == PathKind::Folder ? nullptr : OpenFile(path, "r");
    return store->file != nullptr;
}

}  // namespace

bool TextOpenUpload(TextStore *store, const char *path, const CsvSet *csv) {
    const bool append = csv != nullptr && csv->openmode == kCsvAppend;
    store->file = OpenFile(path, append ? "a" : "w");
    store->linesLeft = -1;
    return store->file != nullptr;
}

bool TextWriteRecord(TextStore *store, const char *record, const EditTbl *editTbl,
                     const CsvSet *csv) {
    if (store->file == nullptr) return false;
    char line[kFileLineSize];
    if (IsVerbatim(csv)) {
        size_t n = std::strlen(record);
        if (n >= sizeof line) n = sizeof line - 1;
        std::memcpy(line, record, n);
        line[n] = '\0';
    } else {
        RecordToLine(record, editTbl, csv, line, sizeof line - 1);  // CR LF counted in
    }
    const int64_t whole = StreamFileSize(store->file);
    if (WriteTextLine(store->file, line) && std::fflush(store->file) == 0) return true;
    // A record not written whole (a full disk) leaves nothing of itself: the file ends at its
    // last whole line, so the record the terminal sends again later starts a line of its own.
    if (whole >= 0) CutStreamBack(store->file, whole);
    return false;
}

bool TextOpenDownload(TextStore *store, const char *path, const CsvSet *csv, int32_t *total) {
    if (!OpenForReading(store, path)) return false;
    *total = CountLines(store->file, nullptr);
    std::rewind(store->file);
    if (csv != nullptr && (csv->withtitle & 2) != 0 && *total > 0) {
        char title[kFileLineSize];
        ReadFileLine(store->file, title);
        --*total;
    }
    return true;
}

bool MenuOpenDownload(TextStore *store, const char *path, int32_t *total, char *barcodeLine,
                      int capacity) {
    if (!OpenForReading(store, path)) return false;
    char last[kFileLineSize];
    const int32_t lines = CountLines(store->file, last);
    *total = lines - 1;
    store->linesLeft = lines > 0 ? lines - 1 : 0;
    if (capacity > 0) {
        size_t n = std::strlen(last);
        if (n > static_cast<size_t>(capacity - 1)) n = static_cast<size_t>(capacity - 1);
        std::memcpy(barcodeLine, last, n);
        barcodeLine[n] = '\0';
    }
    std::rewind(store->file);
    return true;
}

int ReadStoreRecord(TextStore *store, char *out, int capacity, const EditTbl *editTbl,
                    const CsvSet *csv) {
    if (store->file == nullptr || store->linesLeft == 0) return 0;
    if (!ReadLineRecord(store->file, capacity, editTbl, csv, out)) return 0;
    if (store->linesLeft > 0) --store->linesLeft;
    return 1;
}

void TextClose(TextStore *store) {
    if (store->file != nullptr) std::fclose(store->file);
    store->file = nullptr;
    store->linesLeft = -1;
}

}  // namespace rukht
