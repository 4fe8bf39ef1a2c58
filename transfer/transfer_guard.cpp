// The one-transfer-at-a-time guard: an owner thread and a depth, under a mutex that is held
// only while they change (never while a transfer runs).
#include "transfer/transfer_guard.h"

#include <mutex>
#include <thread>

#include "platform/os_error.h"

namespace rukht {
namespace {

struct GuardState {
    std::mutex mutex;
    std::thread::id owner;
    int depth = 0;
};

GuardState &State() {
    static GuardState state;
    return state;
}

}  // namespace

TransferGuard::TransferGuard() : acquired_(false), outermost_(false) {
    GuardState &state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const std::thread::id self = std::this_thread::get_id();
    if (state.depth > 0 && state.owner != self) return;
    state.owner = self;
    outermost_ = state.depth++ == 0;
    if (outermost_) ClearOsError();  // a new transfer: no reason of an earlier one
    acquired_ = true;
}

TransferGuard::~TransferGuard() {
    if (!acquired_) return;
    GuardState &state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (--state.depth == 0) state.owner = std::thread::id();
}

}  // namespace rukht
