// The checks each data transfer makes of its sub-record before it opens the line, by kind of
// store: the exports refuse with the first that fails (exported_transfer.h), and a job's check
// (jobs/job_check.cpp) makes the same ones without a transfer. Each returns that check's
// message, null when all pass. `sub` is the CsvSet, MdbSet or XlsSet as the host passed it.
#pragma once

#include "RukHTCom.h"
#include "store/record_store.h"

namespace rukht {

const char *UploadParameterProblem(StoreKind kind, const EditTbl *editTbl, const void *sub);
const char *DownloadParameterProblem(StoreKind kind, const EditTbl *editTbl, const void *sub);

// The checks of each kind, beside its exports (csv_transfers.cpp, database_transfers.cpp,
// workbook_transfers.cpp).
const char *CsvUploadProblem(const CsvSet *csvSet);
const char *CsvDownloadProblem(const CsvSet *csvSet);
const char *MdbSetProblem(const MdbSet *mdbSet);
const char *XlsUploadProblem(const EditTbl *editTbl, const XlsSet *xlsSet);
const char *XlsDownloadProblem(const EditTbl *editTbl, const XlsSet *xlsSet);

}  // namespace rukht
