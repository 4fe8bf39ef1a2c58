// The guard and parameter checks shared by the exported data transfers.
#include "transfer/exported_transfer.h"

#include "transfer/download_engine.h"
#include "transfer/transfer_common.h"
#include "transfer/transfer_guard.h"
#include "transfer/upload_engine.h"

namespace rukht {
namespace {

// The first failed parameter check's message, or null.
const char *ParameterProblem(const ComSet *comSet, const char *subProblem) {
    return comSet == nullptr ? kNoComSetMessage : subProblem;
}

}  // namespace

int32_t CheckedUpload(const char *folder, const char *fileName, const ComSet *comSet, const EditTbl *editTbl,
                      const void *sub, const char *subProblem, StoreKind kind) {
    TransferGuard guard;
    if (!guard.acquired()) return HTE_FAIL;  // another thread's transfer runs
    if (const char *problem = ParameterProblem(comSet, subProblem)) return FailParameter(problem);
    return RunUpload(folder, fileName, comSet, editTbl, sub, kind);
}

int32_t CheckedDownload(const char *htFileName, const char *folder, const char *fileName, const ComSet *comSet,
                        const EditTbl *editTbl, const void *sub, const char *subProblem, StoreKind kind) {
    TransferGuard guard;
    if (!guard.acquired()) return HTE_FAIL;  // another thread's transfer runs
    if (const char *problem = ParameterProblem(comSet, subProblem)) return FailParameter(problem);
    return RunDownload(htFileName, folder, fileName, comSet, editTbl, sub, kind);
}

}  // namespace rukht
