// The exported transfers of Access database tables: their parameter checks, then the common
// engines with the database store.
#include "RukHTCom.h"
#include "transfer/download_engine.h"
#include "transfer/transfer_common.h"
#include "transfer/transfer_guard.h"
#include "transfer/upload_engine.h"

using namespace rukht;

namespace {

// The checks both directions make on the MdbSet; null when it passes.
const char *MdbSetProblem(const MdbSet *mdbSet) {
    if (mdbSet == nullptr) return "パラメータエラー：ＭＤＢ情報が設定されていません";
    if ((mdbSet->mdb_type & 3) == 0) return "パラメータエラー：ＭＤＢのバージョンが設定されていません";
    if (mdbSet->tablename[0] == '\0') return "パラメータエラー：テーブル名が設定されていません";
    return nullptr;
}

}  // namespace

extern "C" {

RUKHT_API int32_t RUKHT_CALL RukHTUploadMdb(const char *folder, const char *fileName,
                                            const ComSet *comSet, const EditTbl *editTbl,
                                            const MdbSet *mdbSet) {
    TransferGuard guard;
    if (!guard.acquired()) return HTE_FAIL;  // another thread's transfer runs
    if (comSet == nullptr) return FailParameter(kNoComSetMessage);
    if (const char *problem = MdbSetProblem(mdbSet)) return FailParameter(problem);
    return RunUpload(folder, fileName, comSet, editTbl, mdbSet, kStoreDatabase);
}

RUKHT_API int32_t RUKHT_CALL RukHTDownloadMdb(const char *htFileName, const char *folder,
                                              const char *fileName, const ComSet *comSet,
                                              const EditTbl *editTbl, const MdbSet *mdbSet) {
    TransferGuard guard;
    if (!guard.acquired()) return HTE_FAIL;  // another thread's transfer runs
    if (comSet == nullptr) return FailParameter(kNoComSetMessage);
    if (const char *problem = MdbSetProblem(mdbSet)) return FailParameter(problem);
    return RunDownload(htFileName, folder, fileName, comSet, editTbl, mdbSet, kStoreDatabase);
}

}  // extern "C"
