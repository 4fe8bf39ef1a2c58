// The text and menu file store: one open stream per transfer, opened, counted and read in the
// text mode of the library's files; an overwriting upload writes beside its target and puts
// its file in place only at a good end.
#include "store/text_store.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "settings/setting_values.h"
#include "store/file_path.h"
#include "store/text_records.h"

namespace rukht {
namespace {

// Number of lines (in the pieces ReadFileLine reads) from here to the end; the text of the
// last one goes to `last` when given. *crLine: the first line from `firstSent` on that holds
// a CR of its own (not part of its line end), 0 for none; such a line cannot be sent, a CR
// ends a line on the wire.
int32_t CountLines(FILE *file, char *last, int32_t firstSent, int32_t *crLine) {
    char line[kFileLineSize];
    int32_t lines = 0;
    *crLine = 0;
    if (last) last[0] = '\0';
    while (ReadFileLine(file, line)) {
        ++lines;
        if (*crLine == 0 && lines >= firstSent && std::strchr(line, '\r') != nullptr) *crLine = lines;
        if (last) std::memcpy(last, line, std::strlen(line) + 1);
    }
    return lines;
}

// A folder opens as a stream on POSIX and then reads as an empty file: without this test a
// download of a folder would end normally having sent nothing.
bool OpenForReading(TextStore *store, const char *path) {
    store->linesLeft = -1;
    store->crLine = 0;
    store->file = QueryPath(path) == PathKind::Folder ? nullptr : OpenFile(path, "r");
    return store->file != nullptr;
}

}  // namespace

bool PartialFileName(const char *target, int attempt, char *out, int capacity) {
    const char *separator = LastPathSeparator(target);
    const char *name = separator ? separator + 1 : target;
    // The extension's dot: the last one of the name that does not begin it (".profile" has none).
    const char *dot = std::strrchr(name, '.');
    const size_t stem = static_cast<size_t>((dot != nullptr && dot != name ? dot : name + std::strlen(name)) - target);
    char mark[24] = ".partial";
    if (attempt > 1) std::snprintf(mark, sizeof mark, ".partial-%d", attempt);
    const int n = std::snprintf(out, static_cast<size_t>(capacity), "%.*s%s%s", static_cast<int>(stem), target, mark,
                                target + stem);
    return n > 0 && n < capacity;
}

namespace {

constexpr int kPartialAttempts = 99;

// The file beside the target that an overwriting upload writes; false when none could be made.
// *inPlace: the folder takes no new file, so the target itself is to be written.
bool CreatePartialFile(TextStore *store, bool targetExists, bool *inPlace) {
    *inPlace = false;
    for (int attempt = 1; attempt <= kPartialAttempts; ++attempt) {
        if (!PartialFileName(store->target, attempt, store->beside, kTextPathSize)) return false;
        NewFileOutcome outcome;
        store->file = CreateNewFile(store->beside, targetExists ? store->target : nullptr, &outcome);
        if (outcome == NewFileOutcome::Made) return true;
        if (outcome != NewFileOutcome::NameTaken) {
            *inPlace = outcome == NewFileOutcome::FolderRefuses && targetExists;
            return false;
        }
    }
    return false;
}

void ForgetTarget(TextStore *store) { store->target[0] = store->beside[0] = '\0'; }

// Where the file under the stream ends now, and how that is to be known from here on: `kind`
// for a regular file, NotCut for anything else.
void KnowEnd(TextStore *store, RecordsEnd kind, int64_t size) {
    store->endKnown = size >= 0 ? kind : RecordsEnd::NotCut;
    store->recordsEnd = size >= 0 ? size : 0;
}

// Overwrite: the records go beside the target wherever that can be (see TextOpenUpload).
bool OpenOverwrite(TextStore *store, const char *path) {
    const FileToReplace found = QueryFileToReplace(path, store->target, kTextPathSize);
    if (found == FileToReplace::NotWritable) {
        ForgetTarget(store);
        return false;
    }
    if (found != FileToReplace::Special) {
        bool inPlace = false;
        if (CreatePartialFile(store, found == FileToReplace::Regular, &inPlace)) {
            KnowEnd(store, RecordsEnd::Counted, 0);  // a new file that only this upload writes
            return true;
        }
        if (!inPlace) {
            ForgetTarget(store);
            return false;
        }
    }
    // A device or pipe, or a file whose folder takes no new file: written as it stands.
    ForgetTarget(store);
    store->file = OpenFile(path, "w");
    if (store->file != nullptr) KnowEnd(store, RecordsEnd::Measured, StreamFileSize(store->file));
    return store->file != nullptr;
}

// Append: opened for reading too, to see whether the last line has its line end (a file that
// may only be written is appended to as it stands).
bool OpenAppend(TextStore *store, const char *path) {
    store->file = OpenFile(path, "a+");
    const bool readable = store->file != nullptr;
    if (store->file == nullptr) store->file = OpenFile(path, "a");
    if (store->file == nullptr) return false;
    const int64_t size = StreamFileSize(store->file);
    if (size > 0 && std::fseek(store->file, -1, SEEK_END) == 0) {
        const int last = std::fgetc(store->file);
        store->startLine = last != EOF && last != '\n';
    }
    std::fseek(store->file, 0, SEEK_END);  // from reading to writing
    KnowEnd(store, readable ? RecordsEnd::Shared : RecordsEnd::Measured, size);
    return true;
}

// Where the record about to be written begins; -1 when a failed one is not cut back.
int64_t RecordStart(const TextStore *store) {
    switch (store->endKnown) {
    case RecordsEnd::Counted:
    case RecordsEnd::Shared: return store->recordsEnd;
    case RecordsEnd::Measured: return StreamFileSize(store->file);
    case RecordsEnd::NotCut: break;
    }
    return -1;
}

// The last line end among `count` bytes; null for none.
const char *LastLineEnd(const char *bytes, size_t count) {
    for (size_t i = count; i > 0; --i)
        if (bytes[i - 1] == '\n') return bytes + i - 1;
    return nullptr;
}

// An append's record that failed after its first bytes: `wrote` is what it was writing from
// `whole` on. When nothing else follows there, the file goes back to `whole`. Otherwise another
// program appended to the file since this upload's last record (this record's part is then at
// the end, after that program's last line end): the file goes back to its last line end, its
// lines stay, and the record sent again starts a line of its own.
void CutBackSharedFile(TextStore *store, int64_t whole, const std::string &wrote) {
    std::string tail(wrote.size() + 1, '\0');  // more than this record could have left
    int64_t start = 0;
    size_t got = 0;
    if (!ReadStreamEnd(store->file, whole, &tail[0], tail.size(), &start, &got)) {
        CutStreamBack(store->file, whole);
        return;
    }
    if (start == whole && got < wrote.size() && wrote.compare(0, got, tail, 0, got) == 0) {
        CutStreamBack(store->file, whole);
        return;
    }
    const char *lineEnd = LastLineEnd(tail.data(), got);
    if (lineEnd != nullptr) {
        store->recordsEnd = start + (lineEnd - tail.data()) + 1;
        CutStreamBack(store->file, store->recordsEnd);
        store->startLine = false;
    } else {
        store->recordsEnd = start + static_cast<int64_t>(got);
        if (got > 0) store->startLine = true;
    }
}

}  // namespace

bool TextOpenUpload(TextStore *store, const char *path, const CsvSet *csv) {
    const bool append = csv != nullptr && csv->openmode == kCsvAppend;
    store->linesLeft = -1;
    store->startLine = false;
    KnowEnd(store, RecordsEnd::NotCut, -1);
    store->target[0] = store->beside[0] = '\0';
    return append ? OpenAppend(store, path) : OpenOverwrite(store, path);
}

bool TextWriteRecord(TextStore *store, const char *record, const EditTbl *editTbl, const CsvSet *csv) {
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
    // Where it begins is known without asking the system (see RecordsEnd).
    const int64_t whole = RecordStart(store);
    const bool startLine = store->startLine;
    const bool lineEnd = !startLine || std::fwrite("\r\n", 1, 2, store->file) == 2;
    if (lineEnd && WriteTextLine(store->file, line) && std::fflush(store->file) == 0) {
        store->startLine = false;
        if (store->endKnown == RecordsEnd::Counted || store->endKnown == RecordsEnd::Shared)
            store->recordsEnd = whole + (startLine ? 2 : 0) + static_cast<int64_t>(std::strlen(line)) + 2;
        return true;
    }
    // A record not written whole (a full disk) leaves nothing of itself: the file ends at its
    // last whole line, so the record the terminal sends again later starts a line of its own.
    if (whole < 0) return false;
    if (store->endKnown == RecordsEnd::Shared)
        CutBackSharedFile(store, whole, std::string(startLine ? "\r\n" : "") + line + "\r\n");
    else CutStreamBack(store->file, whole);
    return false;
}

bool TextOpenDownload(TextStore *store, const char *path, const CsvSet *csv, int32_t *total) {
    if (!OpenForReading(store, path)) return false;
    const bool skipTitle = csv != nullptr && (csv->withtitle & 2) != 0;  // read, never sent
    *total = CountLines(store->file, nullptr, skipTitle ? 2 : 1, &store->crLine);
    if (store->crLine != 0) return false;
    std::rewind(store->file);
    if (skipTitle && *total > 0) {
        char title[kFileLineSize];
        ReadFileLine(store->file, title);
        --*total;
    }
    return true;
}

bool MenuOpenDownload(TextStore *store, const char *path, int32_t *total, char *barcodeLine, int capacity) {
    if (!OpenForReading(store, path)) return false;
    char last[kFileLineSize];
    const int32_t lines = CountLines(store->file, last, 1, &store->crLine);
    if (store->crLine != 0) return false;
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

int ReadStoreRecord(TextStore *store, char *out, int capacity, const EditTbl *editTbl, const CsvSet *csv) {
    if (store->file == nullptr || store->linesLeft == 0) return 0;
    if (!ReadLineRecord(store->file, capacity, editTbl, csv, out)) return 0;
    if (store->linesLeft > 0) --store->linesLeft;
    return 1;
}

UploadClose TextCloseUpload(TextStore *store, bool complete) {
    FILE *file = store->file;
    store->file = nullptr;
    store->linesLeft = -1;
    if (file == nullptr || store->beside[0] == '\0') {  // nothing open, or the file itself
        if (file != nullptr) std::fclose(file);
        ForgetTarget(store);
        return UploadClose::InPlace;
    }
    const int64_t size = StreamFileSize(file);
    const bool synced = SyncStream(file);
    const bool closed = std::fclose(file) == 0;
    if (complete && synced && closed && RenameOver(store->beside, store->target)) {
        ForgetTarget(store);
        return UploadClose::InPlace;
    }
    if (!complete && size == 0) {  // nothing was acknowledged: nothing to keep
        RemoveFile(store->beside);
        ForgetTarget(store);
        return UploadClose::InPlace;
    }
    return complete ? UploadClose::NotReplaced : UploadClose::KeptBeside;
}

void TextClose(TextStore *store) { TextCloseUpload(store, false); }

}  // namespace rukht
