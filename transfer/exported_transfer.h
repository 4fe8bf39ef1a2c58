// The course every exported data transfer takes before its engine runs: one transfer at a
// time, then the parameter checks, each refused as a parameter failure.
#pragma once

#include <cstdint>

#include "RukHTCom.h"
#include "store/record_store.h"

namespace rukht {

// While another thread's transfer runs: HTE_FAIL at once, nothing touched. Otherwise a null
// ComSet, then `subProblem` (the message of the sub-record's first failed check, null when
// every check passed) fail with FailParameter; else RunUpload or RunDownload runs.
int32_t CheckedUpload(const char *folder, const char *fileName, const ComSet *comSet, const EditTbl *editTbl,
                      const void *sub, const char *subProblem, StoreKind kind);
int32_t CheckedDownload(const char *htFileName, const char *folder, const char *fileName, const ComSet *comSet,
                        const EditTbl *editTbl, const void *sub, const char *subProblem, StoreKind kind);

}  // namespace rukht
