// What a failed transfer's message adds to the result code: the device or file it concerns,
// with the operating system's reason, and for a .SYN program the companion that is missing.
#pragma once

#include <string>

#include "cli/transfer_options.h"

namespace rukht::cli {

// For `result` of the transfer described by `options`; empty when there is nothing to add.
std::string FailureDetail(int32_t result, Direction direction, const TransferOptions &options);

// The file (or, for a path ending in "/", the folder) with the reason it cannot be read or
// written; the path alone when nothing stands in the way now.
std::string FileReason(const std::string &path, bool forWriting);

// The device behind COM`port`: the one given, or the library's default.
std::string PortDevice(const TransferOptions &options);

}  // namespace rukht::cli
