// The exported transfers of text/CSV and menu files: their parameter checks, then the common
// engines with the text store kinds.
#include "RukHTCom.h"
#include "transfer/download_engine.h"
#include "transfer/transfer_common.h"
#include "transfer/transfer_guard.h"
#include "transfer/upload_engine.h"

using namespace rukht;

namespace {

const char kNoCsv[] = "パラメータエラー：ＣＳＶ情報が設定されていません";
const char kNoSeparator[] = "パラメータエラー：区切り文字が設定されていません";
const char kNoQuote[] = "パラメータエラー：引用符が設定されていません";

}  // namespace

extern "C" {

RUKHT_API int32_t RUKHT_CALL RukHTUploadCsv(const char *folder, const char *fileName,
                                            const ComSet *comSet, const EditTbl *editTbl,
                                            const CsvSet *csvSet) {
    TransferGuard guard;
    if (!guard.acquired()) return HTE_FAIL;  // another thread's transfer runs
    if (comSet == nullptr) return FailParameter(kNoComSetMessage);
    if (csvSet == nullptr) return FailParameter(kNoCsv);
    if ((csvSet->textsep & 0x1F) == 0) return FailParameter(kNoSeparator);
    if ((csvSet->openmode & 3) == 0)
        return FailParameter("パラメータエラー：書き込みモードが設定されていません");
    if ((csvSet->textquote & 7) == 0) return FailParameter(kNoQuote);
    return RunUpload(folder, fileName, comSet, editTbl, csvSet, kStoreText);
}

RUKHT_API int32_t RUKHT_CALL RukHTDownloadCsv(const char *htFileName, const char *folder,
                                              const char *fileName, const ComSet *comSet,
                                              const EditTbl *editTbl, const CsvSet *csvSet) {
    TransferGuard guard;
    if (!guard.acquired()) return HTE_FAIL;  // another thread's transfer runs
    if (comSet == nullptr) return FailParameter(kNoComSetMessage);
    if (csvSet == nullptr) return FailParameter(kNoCsv);
    if ((csvSet->withtitle & 3) == 0)
        return FailParameter("パラメータエラー：タイトル有無が指定されていません");
    if ((csvSet->textsep & 0x1F) == 0) return FailParameter(kNoSeparator);
    if ((csvSet->textquote & 7) == 0) return FailParameter(kNoQuote);
    return RunDownload(htFileName, folder, fileName, comSet, editTbl, csvSet, kStoreText);
}

RUKHT_API int32_t RUKHT_CALL RukHTDownloadMenu(const char *htFileName, const char *folder,
                                               const char *fileName, const ComSet *comSet) {
    TransferGuard guard;
    if (!guard.acquired()) return HTE_FAIL;  // another thread's transfer runs
    if (comSet == nullptr) return FailParameter(kNoComSetMessage);
    return RunDownload(htFileName, folder, fileName, comSet, nullptr, nullptr, kStoreMenu);
}

}  // extern "C"
