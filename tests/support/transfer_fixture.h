// What the transfer tests share: line and CSV settings, files (support/temp_folder.h), the
// messages the library
// posted, and a cancel request made from inside the message pump (as a dialog's abort
// button makes it) once a wait has gone on long enough.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "RukHTCom.h"
#include "support/sim_port.h"
#include "support/settings_records.h"

namespace rukht::testing {

ComSet LineSettings(int protocol = 1, int sendcod = 1, int crctype = 1);

// Records every status message (code page 932) while alive.
class PostedMessages {
  public:
    PostedMessages();
    ~PostedMessages();
    const std::vector<std::string> &all() const;
    bool Contains(const std::string &message) const;
    std::string last() const;
};

// For TestClock::ReleaseWhen: true once the host has sent `line` at least `times` times,
// read by the terminal (which then falls silent in the scenarios that use it).
std::function<bool()> HostSent(const SimPort &port, const std::string &line, int times = 1);

// Cancels the running transfer from inside the message pump after `afterMs` on the library's
// tick counter (a test clock's, when one is installed).
class CancelLater {
  public:
    explicit CancelLater(uint32_t afterMs);
    ~CancelLater();
};

}  // namespace rukht::testing
