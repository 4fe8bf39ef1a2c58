// The upload engine (terminal to PC): asks the terminal for its data file, receives the
// records one by one into one PC store and acknowledges each once it is stored.
#pragma once

#include <cstdint>

#include "RukHTCom.h"
#include "store/record_store.h"

namespace rukht {

// The common run behind RukHTUploadCsv/Xls/Mdb, after their parameter checks. `sub` is the
// CsvSet, XlsSet or MdbSet of the kind (may count as absent). comSet must not be null.
int32_t RunUpload(const char *folder, const char *fileName, const ComSet *comSet, const EditTbl *editTbl,
                  const void *sub, StoreKind kind);

// Requests the file name until the terminal announces it, sets HTStatus.total from what
// follows the at sign, and yields the PC path (capacity bytes). 0, or HTE_CANCEL.
int32_t ReceiveFileName(RukPortHandle port, const RecordStore &store, const char *folder, const char *fileName,
                        int32_t sendcod, char *path, int capacity);

// The announced text split into its name (reduced to a plain file name, "Dummy" when nothing
// is left) and the total after the first at sign (-1 without one); a 0x40 that is the second
// byte of a double-byte character is no at sign. `name` holds 256 bytes.
void ParseAnnouncedName(const char *text, char *name, int32_t *total);

// The announced text before its first at sign, as it came, into `before` (256 bytes); returns
// the total after the at sign, -1 without one.
int32_t SplitAnnouncement(const char *text, char *before);

}  // namespace rukht
