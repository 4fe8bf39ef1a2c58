// The Access database store: one table of a database file reached through ODBC with the
// driver "Microsoft Access Driver (*.mdb)", or of the data source that mdb.dsn names (a
// database server; the path is then not used), written one row per terminal record (upload) or
// read row by row into terminal records (download). One database is open at a time.
#pragma once

#include <cstdint>

#include "RukHTCom.h"
#include "platform/odbc_calls.h"
#include "store/record_store.h"

namespace rukht {

// The message of a database file that is not there (MdbConnect, and a job's check).
extern const char kNoDatabaseFileMessage[];

// Failures return false with the reason in `message` (kStoreMessageSize bytes).
bool MdbConnect(const char *path, const MdbSet *mdb, char *message);
bool MdbOpenUpload(const char *path, const EditTbl *editTbl, const MdbSet *mdb, char *message);
// Splits `record` in place.
bool MdbWriteRecord(char *record, const EditTbl *editTbl, const MdbSet *mdb, char *message);
bool MdbOpenDownload(const char *path, const EditTbl *editTbl, const MdbSet *mdb, int32_t *total, char *message);
// True with the next record in `record` (capacity bytes), or true with an empty record and
// *endOfData set once the rows are exhausted; false on a failure.
bool MdbReadRecord(char *record, int capacity, bool *endOfData, char *message);
// Releases whatever is open; closing twice is harmless.
void MdbClose();

// Whether the job's database can be used, without a transfer: connects (to the data source of
// mdb.dsn, or the file `path`), quotes and describes mdb.tablename as an upload or download
// would, and closes again. False with the reason, the same message a transfer would post.
// Uses the store's one state: never while a transfer of this process runs.
bool CheckDatabaseTarget(const MdbSet &mdb, const char *path, char *message);

// `text`, CR LF and the latest ODBC diagnostic of the handles, into `message`
// (kStoreMessageSize bytes); the text alone when the driver has no diagnostic.
void MdbErrorText(char *message, OdbcHandle env, OdbcHandle dbc, OdbcHandle stmt, const char *text);

}  // namespace rukht
