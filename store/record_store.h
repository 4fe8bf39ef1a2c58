// The PC-side store of a data transfer as the upload and download engines see it: one table
// of operations per kind of store (menu, text/CSV, database, workbook), each defined beside
// its store's code. The engines' flow never depends on the kind beyond what this table says.
// Every operation that can fail returns false and leaves its reason in `message`, the
// caller's buffer of kStoreMessageSize bytes, which the engines post as it stands.
#pragma once

#include <cstdint>

#include "RukHTCom.h"

namespace rukht {

// The kind of PC store, with the values of the setting `filetype`.
enum StoreKind : int32_t {
    kStoreMenu = 2,
    kStoreText = 16,
    kStoreDatabase = 32,
    kStoreWorkbook = 64,
};

// Size of the failure message buffer that the engines give to a store, and that every store
// operation writing a message may fill.
constexpr int kStoreMessageSize = 512;
// Size of the barcode setting line buffer that a menu store fills.
constexpr int kBarcodeLineSize = 256;

enum class StoreRead { Record, End, Failed };

// What a job's check (jobs/job_check.cpp) asks of a store before any line is opened: the file
// the transfer would open, its path resolved as the engine resolves it.
struct StoreTarget {
    bool upload;
    const char *path;      // the file to write or read; for an upload the terminal is to name,
                           // the folder its file goes into
    bool namedByTerminal;  // uploads only
    const char *folder;    // the transfer's folder argument (a workbook template starts there)
    const EditTbl *editTbl;
    const void *sub;  // the kind's sub-record, null when absent
};

struct RecordStore {
    StoreKind kind;
    const char *extension;  // appended to a name announced by the terminal (".CSV", ...)

    // Loads or releases a run-time library the store needs; null when it needs none.
    bool (*bindLibrary)(bool load);

    // Upload. `sub` is the kind's own sub-record (CsvSet, MdbSet, XlsSet) or null when absent.
    bool (*openUpload)(const char *path, const char *folder, const EditTbl *editTbl, const void *sub, char *message);
    // The record may be split in place.
    bool (*writeRecord)(char *record, const EditTbl *editTbl, const void *sub, char *message);

    // Download: sets *total; a menu also gives its barcode setting line (256 bytes).
    bool (*openDownload)(const char *path, const EditTbl *editTbl, const void *sub, int32_t *total, char *barcodeLine,
                         char *message);
    // Record: `record` (capacity bytes) holds the next record, possibly empty.
    StoreRead (*readRecord)(char *record, int capacity, const EditTbl *editTbl, const void *sub, char *message);

    // Closes whatever is open; harmless when nothing is. Called on every way out; `complete`
    // says that the transfer ended well (an upload: "END" came and every record was stored).
    // False, with the store's message, when records it accepted could not be kept where they
    // belong (a workbook is written to its file only when it is closed); the upload then ends
    // with HTE_WRITE. True with a message: the records are kept, and the message says where
    // (an overwriting upload that did not end well keeps them beside the file it was for).
    bool (*close)(bool complete, char *message);

    // Looks at the target without opening or changing it: false with the message the transfer
    // would end with (HTE_FILE) when it could not open it. Null: nothing to look at. A store
    // may look further here (a database: its driver, its data source, its table).
    bool (*checkTarget)(const StoreTarget &target, char *message);
};

// The store of a kind, or null when this build has none.
const RecordStore *FindRecordStore(int32_t kind);

// The stores, each defined beside its own code and listed by FindRecordStore.
extern const RecordStore kMenuStore;      // text_record_store.cpp
extern const RecordStore kTextStore;      // text_record_store.cpp
extern const RecordStore kDatabaseStore;  // mdb_record_store.cpp
extern const RecordStore kWorkbookStore;  // workbook_record_store.cpp

// Writes `text` into a store message buffer (kStoreMessageSize bytes), cut at a whole
// character; returns false, for the store operations that fail with it.
bool StoreFailure(char *message, const char *text);

}  // namespace rukht
