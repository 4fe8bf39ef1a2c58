// The checks of a job, in the order its transfer would come to them: the sub-record, the
// run-time library, the file.
#include "jobs/job_check.h"

#include <cstdio>

#include "jobs/job_dispatch.h"
#include "store/file_path.h"
#include "store/record_store.h"
#include "transfer/parameter_checks.h"
#include "transfer/prog_hex_download.h"
#include "transfer/prog_syn_download.h"
#include "transfer/transfer_common.h"
#include "transfer/transfer_guard.h"

namespace rukht {
namespace {

constexpr int kPathSize = 2048;

int32_t Refuse(int32_t result, const char *text, char *message) {
    std::snprintf(message, kJobMessageSize, "%s", text);
    return result;
}

// The file as the engine resolves it: an upload the terminal names goes into `folder`.
void TransferPath(const JobCall &call, char *path) { ResolveFilePath(call.folder, call.file, path, kPathSize); }

int32_t CheckDataTransfer(const JobCall &call, char *message) {
    const char *problem = call.upload() ? UploadParameterProblem(call.kind, call.table, call.sub)
                                        : DownloadParameterProblem(call.kind, call.table, call.sub);
    if (problem != nullptr) return Refuse(HTE_FAIL, problem, message);
    const RecordStore *store = FindRecordStore(call.kind);
    if (store == nullptr || (store->bindLibrary != nullptr && !store->bindLibrary(true)))
        return Refuse(HTE_FAIL, kLibraryMissingMessage, message);
    char path[kPathSize];
    TransferPath(call, path);
    const StoreTarget target{call.upload(),
                             path,
                             call.upload() && call.file[0] == '\0',
                             call.folder,
                             static_cast<const EditTbl *>(PresentSubRecord(call.table)),
                             PresentSubRecord(call.sub)};
    char storeMessage[kStoreMessageSize] = "";
    const bool usable = store->checkTarget == nullptr || store->checkTarget(target, storeMessage);
    if (store->bindLibrary != nullptr) store->bindLibrary(false);
    return usable ? 0 : Refuse(HTE_FILE, storeMessage, message);
}

int32_t CheckProgram(const JobCall &call, int32_t (*check)(const char *path, char *message), char *message) {
    char path[kPathSize];
    TransferPath(call, path);
    char text[256] = "";
    const int32_t result = check(path, text);
    return result == 0 ? 0 : Refuse(result, text, message);
}

}  // namespace

int32_t CheckJob(const ComSetting &setting, const char *file, char *message) {
    message[0] = '\0';
    // A store's library is one for the process: a check may neither load it under another
    // thread's transfer nor release it under the transfer that calls it from its callback.
    TransferGuard guard;
    if (!guard.acquired() || !guard.outermost()) return HTE_FAIL;
    const ComSetting job = setting;
    const JobCall call = ResolveJob(job, file);
    switch (call.transfer) {
    case JobTransfer::None: return kNoTransfer;
    case JobTransfer::DownloadProgSyn: return CheckProgram(call, CheckSynProgram, message);
    case JobTransfer::DownloadProgHex: return CheckProgram(call, CheckHexProgram, message);
    default: return CheckDataTransfer(call, message);
    }
}

}  // namespace rukht
