// The download engine (PC to terminal): sends the title, for a menu the barcode setting, then
// the records of one PC store as numbered frames, each acknowledged, and "END".
#pragma once

#include <cstdint>

#include "RukHTCom.h"
#include "store/record_store.h"

namespace rukht {

// The common run behind RukHTDownloadMenu/Csv/Xls/Mdb, after their parameter checks. `sub`
// is the kind's sub-record (null for a menu). comSet must not be null.
int32_t RunDownload(const char *htFileName, const char *folder, const char *fileName, const ComSet *comSet,
                    const EditTbl *editTbl, const void *sub, StoreKind kind);

}  // namespace rukht
