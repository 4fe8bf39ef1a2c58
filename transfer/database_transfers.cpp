// The exported transfers of Access database tables: their MdbSet checks, then the common
// course (exported_transfer.h) with the database store.
#include "RukHTCom.h"
#include "transfer/exported_transfer.h"
#include "transfer/parameter_checks.h"

using namespace rukht;

namespace rukht {

// The checks both directions make on the MdbSet; null when it passes.
const char *MdbSetProblem(const MdbSet *mdbSet) {
    if (mdbSet == nullptr) return "パラメータエラー：ＭＤＢ情報が設定されていません";
    if ((mdbSet->mdb_type & 3) == 0) return "パラメータエラー：ＭＤＢのバージョンが設定されていません";
    if (mdbSet->tablename[0] == '\0') return "パラメータエラー：テーブル名が設定されていません";
    return nullptr;
}

}  // namespace rukht

extern "C" {

RUKHT_API int32_t RUKHT_CALL RukHTUploadMdb(const char *folder, const char *fileName, const ComSet *comSet,
                                            const EditTbl *editTbl, const MdbSet *mdbSet) {
    return CheckedUpload(folder, fileName, comSet, editTbl, mdbSet, MdbSetProblem(mdbSet), kStoreDatabase);
}

RUKHT_API int32_t RUKHT_CALL RukHTDownloadMdb(const char *htFileName, const char *folder, const char *fileName,
                                              const ComSet *comSet, const EditTbl *editTbl, const MdbSet *mdbSet) {
    return CheckedDownload(htFileName, folder, fileName, comSet, editTbl, mdbSet, MdbSetProblem(mdbSet),
                           kStoreDatabase);
}

}  // extern "C"
