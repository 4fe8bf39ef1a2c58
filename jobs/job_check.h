// A job looked at before it runs (RukHTCheckJob): the record's transfer and everything that
// transfer makes sure of before it opens the line, and what it would need of its file and its
// run-time library, without a line, a status message or a changed file.
#pragma once

#include <cstdint>

#include "RukHTCom.h"

namespace rukht {

// The size of a check's message (that of the job report's).
constexpr int kJobMessageSize = 1024;

// 0 when every check passed ("" in `message`, kJobMessageSize bytes); else the first failed
// check's result with its message: kNoTransfer (no message), HTE_FAIL (a sub-record, a missing
// library; also while a transfer runs, without a message), HTE_FILE (the file).
int32_t CheckJob(const ComSetting &setting, const char *file, char *message);

}  // namespace rukht
