// The sub-record checks of a data transfer, chosen by kind of store.
#include "transfer/parameter_checks.h"

namespace rukht {

const char *UploadParameterProblem(StoreKind kind, const EditTbl *editTbl, const void *sub) {
    switch (kind) {
    case kStoreText: return CsvUploadProblem(static_cast<const CsvSet *>(sub));
    case kStoreDatabase: return MdbSetProblem(static_cast<const MdbSet *>(sub));
    case kStoreWorkbook: return XlsUploadProblem(editTbl, static_cast<const XlsSet *>(sub));
    default: return nullptr;
    }
}

const char *DownloadParameterProblem(StoreKind kind, const EditTbl *editTbl, const void *sub) {
    switch (kind) {
    case kStoreText: return CsvDownloadProblem(static_cast<const CsvSet *>(sub));
    case kStoreDatabase: return MdbSetProblem(static_cast<const MdbSet *>(sub));
    case kStoreWorkbook: return XlsDownloadProblem(editTbl, static_cast<const XlsSet *>(sub));
    default: return nullptr;  // a menu has no sub-record
    }
}

}  // namespace rukht
