// The exported transfers of Excel workbooks: their parameter checks, then the common engines
// with the workbook store (kind 64).
#include "RukHTCom.h"
#include "transfer/download_engine.h"
#include "transfer/transfer_common.h"
#include "transfer/transfer_guard.h"
#include "transfer/upload_engine.h"

using namespace rukht;

namespace {

const char kNoXls[] = "パラメータエラー：ＸＬＳ情報が設定されていません";
const char kNoVersion[] = "パラメータエラー：ＸＬＳのバージョンが設定されていません";
const char kNoTitleRow[] = "パラメータエラー：タイトル行が設定されていません";
const char kNoStartRow[] = "パラメータエラー：開始行が設定されていません";

bool NamesMatchColumns(const EditTbl *editTbl) {
    return editTbl != nullptr && editTbl->nametype == 2;
}

}  // namespace

extern "C" {

RUKHT_API int32_t RUKHT_CALL RukHTUploadXls(const char *folder, const char *fileName,
                                            const ComSet *comSet, const EditTbl *editTbl,
                                            const XlsSet *xlsSet) {
    TransferGuard guard;
    if (!guard.acquired()) return HTE_FAIL;  // another thread's transfer runs
    if (comSet == nullptr) return FailParameter(kNoComSetMessage);
    if (xlsSet == nullptr) return FailParameter(kNoXls);
    if ((xlsSet->xls_type & 3) == 0) return FailParameter(kNoVersion);
    if ((xlsSet->spsheet & 3) == 0)
        return FailParameter("パラメータエラー：シート分けが設定されていません");
    if (xlsSet->spsheet == 2 && (xlsSet->shselect & 3) == 0)
        return FailParameter("パラメータエラー：シート選択方法が設定されていません");
    if (xlsSet->spsheet == 2 && xlsSet->shselectitem < 1)
        return FailParameter("パラメータエラー：シートの項目番号が設定されていません");
    if (NamesMatchColumns(editTbl) && xlsSet->titlerow < 1) return FailParameter(kNoTitleRow);
    if (xlsSet->startrow < 1) return FailParameter(kNoStartRow);
    return RunUpload(folder, fileName, comSet, editTbl, xlsSet, kStoreWorkbook);
}

RUKHT_API int32_t RUKHT_CALL RukHTDownloadXls(const char *htFileName, const char *folder,
                                              const char *fileName, const ComSet *comSet,
                                              const EditTbl *editTbl, const XlsSet *xlsSet) {
    TransferGuard guard;
    if (!guard.acquired()) return HTE_FAIL;  // another thread's transfer runs
    if (comSet == nullptr) return FailParameter(kNoComSetMessage);
    if (xlsSet == nullptr) return FailParameter(kNoXls);
    if ((xlsSet->xls_type & 3) == 0) return FailParameter(kNoVersion);
    if (NamesMatchColumns(editTbl) && xlsSet->titlerow < 1) return FailParameter(kNoTitleRow);
    if (xlsSet->startrow < 1) return FailParameter(kNoStartRow);
    return RunDownload(htFileName, folder, fileName, comSet, editTbl, xlsSet, kStoreWorkbook);
}

}  // extern "C"
