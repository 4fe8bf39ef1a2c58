// The Access database store as the engines see it (kind 32): its operations (mdb_store.h)
// already follow the store convention; only the end of the rows is told apart here.
#include "store/file_path.h"
#include "store/mdb_connection_string.h"
#include "store/mdb_store.h"
#include "store/record_store.h"

namespace rukht {
namespace {

const MdbSet *AsMdbSet(const void *sub) { return static_cast<const MdbSet *>(sub); }

bool DatabaseOpenUpload(const char *path, const char *, const EditTbl *editTbl, const void *sub, char *message) {
    return MdbOpenUpload(path, editTbl, AsMdbSet(sub), message);
}

bool DatabaseWriteRecord(char *record, const EditTbl *editTbl, const void *sub, char *message) {
    return MdbWriteRecord(record, editTbl, AsMdbSet(sub), message);
}

bool DatabaseOpenDownload(const char *path, const EditTbl *editTbl, const void *sub, int32_t *total, char *,
                          char *message) {
    return MdbOpenDownload(path, editTbl, AsMdbSet(sub), total, message);
}

StoreRead DatabaseReadRecord(char *record, int capacity, const EditTbl *, const void *, char *message) {
    bool end = false;
    if (!MdbReadRecord(record, capacity, &end, message)) return StoreRead::Failed;
    return end ? StoreRead::End : StoreRead::Record;
}

// Every row is inserted when written, so closing loses nothing.
bool DatabaseClose(bool, char *) {
    MdbClose();
    return true;
}

// What the transfer's connection would find, without a transfer: the database file (in both
// directions: no database is made for an upload), then the driver, the data source and the
// table, connected to and described as the transfer does (CheckDatabaseTarget). A database the
// terminal is to name is known only during the transfer: then its folder alone is looked at.
bool DatabaseCheckTarget(const StoreTarget &target, char *message) {
    const MdbSet *mdb = AsMdbSet(target.sub);
    const bool dataSource = mdb != nullptr && NamesDataSource(mdb);
    if (!dataSource) {
        const bool there = target.namedByTerminal ? FolderExists(target.path) : FileExists(target.path);
        if (!there) return StoreFailure(message, kNoDatabaseFileMessage);
        if (target.namedByTerminal) return true;
    }
    return mdb == nullptr || CheckDatabaseTarget(*mdb, target.path, message);
}

}  // namespace

// Failures post the store's own message (with the driver's diagnostic).
extern const RecordStore kDatabaseStore = {
    kStoreDatabase,
    ".MDB",
    nullptr,
    DatabaseOpenUpload,
    DatabaseWriteRecord,
    DatabaseOpenDownload,
    DatabaseReadRecord,
    DatabaseClose,
    DatabaseCheckTarget,
};

}  // namespace rukht
