// A transfer under way on another thread, as the one-transfer-at-a-time guard sees it: the
// guard is taken on a thread of its own when the object is made (the constructor returns once
// it is held) and given back when the object goes.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "transfer/transfer_guard.h"

namespace rukht::testing {

class TransferElsewhere {
  public:
    TransferElsewhere()
        : other_([this] {
              TransferGuard guard;
              std::unique_lock<std::mutex> lock(mutex_);
              holding_ = true;
              changed_.notify_all();
              changed_.wait(lock, [this] { return release_; });
          }) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return holding_; });
    }
    ~TransferElsewhere() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            release_ = true;
        }
        changed_.notify_all();
        other_.join();
    }
    TransferElsewhere(const TransferElsewhere &) = delete;
    TransferElsewhere &operator=(const TransferElsewhere &) = delete;

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false, release_ = false;
    std::thread other_;  // last: it starts once the rest is made
};

}  // namespace rukht::testing
