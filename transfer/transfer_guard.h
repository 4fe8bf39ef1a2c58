// One transfer at a time in the process. The status block, the checksum type and the open
// store of a transfer are one for the whole process, so a second transfer started while one
// runs would read and write the first one's state (its records acknowledged to one terminal
// and written into the other's file). Every transfer export (uploads, downloads, program
// downloads) and the configured run take this guard before anything else; one that cannot
// have it returns HTE_FAIL at once and touches nothing: the running transfer keeps its
// message, counts, result and `running`.
//
// Nested calls: the thread that holds the guard may take it again (the configured run holds
// it and calls the transfer exports inside its own run; a progress callback may call a
// transfer too). Such a call passes through and runs; the guard is released when the
// outermost holder ends. A call from any other thread while the guard is held is refused.
//
//   TransferGuard guard;
//   if (!guard.acquired()) return HTE_FAIL;  // another thread's transfer is running
#pragma once

namespace rukht {

class TransferGuard {
  public:
    TransferGuard();
    ~TransferGuard();
    TransferGuard(const TransferGuard &) = delete;
    TransferGuard &operator=(const TransferGuard &) = delete;

    // True when this thread holds the guard now (first or nested); false when another
    // thread's transfer is running.
    bool acquired() const { return acquired_; }
    // True when this thread held no guard before this one: no transfer of its own runs around
    // the call (it is not made from a running transfer's progress callback).
    bool outermost() const { return outermost_; }

  private:
    bool acquired_;
    bool outermost_;
};

}  // namespace rukht
