// What the tests of jobs share (the configured run, the job interface, the dialogs): host
// records of one transfer each, a COM port whose device cannot be opened (a transfer on it
// fails at once), and the status message.
#pragma once

#include <cstdint>
#include <string>

#include "RukHTCom.h"

namespace rukht::testing {

// The default record with a cable connection on COM1 (the simulated terminal's line),
// settings files offered both ways.
ComSetting HostRecord();

// A host record for one kind of transfer: direction 1 or 2, file type, with every choice of
// the transfer's own permitted and the file name given.
ComSetting TransferRecord(int32_t direct, int32_t filetype, const std::string &filename);

// An upload into the CSV file `filename`, the items kept as the terminal sends them (no item
// table).
ComSetting CsvUploadRecord(const std::string &filename);

// COM1 mapped to a device that does not exist for the object's lifetime: a transfer fails
// with HTE_OPEN at once.
class UnopenablePort {
  public:
    UnopenablePort();
    ~UnopenablePort();
};

// The current status message, code page 932.
std::string StatusMessage();

}  // namespace rukht::testing
