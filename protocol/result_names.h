// Names of the result codes: "HTE_TIMEOUT" for HTE_TIMEOUT, "0" for success.
#pragma once

#include <cstdint>

namespace rukht {

// The name of a result code, or null for a value that is none.
const char *ResultName(int32_t result);

}  // namespace rukht
