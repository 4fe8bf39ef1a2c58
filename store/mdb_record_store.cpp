// The Access database store as the engines see it (kind 32): its operations (mdb_store.h)
// already follow the store convention; only the end of the rows is told apart here.
#include "store/mdb_store.h"
#include "store/file_path.h"
#include "store/record_store.h"

namespace rukht {
namespace {

const MdbSet *AsMdbSet(const void *sub) { return static_cast<const MdbSet *>(sub); }

bool DatabaseOpenUpload(const char *path, const char *, const EditTbl *editTbl, const void *sub,
                        char *message) {
    return MdbOpenUpload(path, editTbl, AsMdbSet(sub), message);
}

bool DatabaseWriteRecord(char *record, const EditTbl *editTbl, const void *sub, char *message) {
    return MdbWriteRecord(record, editTbl, AsMdbSet(sub), message);
}

bool DatabaseOpenDownload(const char *path, const EditTbl *editTbl, const void *sub,
                          int32_t *total, char *, char *message) {
    return MdbOpenDownload(path, editTbl, AsMdbSet(sub), total, message);
}

StoreRead DatabaseReadRecord(char *record, int capacity, const EditTbl *, const void *,
                             char *message) {
    bool end = false;
    if (!MdbReadRecord(record, capacity, &end, message)) return StoreRead::Failed;
    return end ? StoreRead::End : StoreRead::Record;
}

// Every row is inserted when written, so closing loses nothing.
bool DatabaseClose(bool, char *) {
    MdbClose();
    return true;
}

// The database file must be there in both directions (no database is made for an upload);
// for one the terminal names, its folder. The driver, the data source and the table are only
// looked at by the connection, when the transfer runs.
bool DatabaseCheckTarget(const StoreTarget &target, char *message) {
    const bool there = target.namedByTerminal ? FolderExists(target.path) : FileExists(target.path);
    return there || StoreFailure(message, kNoDatabaseFileMessage);
}

}  // namespace

// Failures post the store's own message (with the driver's diagnostic).
extern const RecordStore kDatabaseStore = {
    kStoreDatabase,      ".MDB",               nullptr,            DatabaseOpenUpload,
    DatabaseWriteRecord, DatabaseOpenDownload, DatabaseReadRecord, DatabaseClose,
    DatabaseCheckTarget,
};

}  // namespace rukht
