// A progress callback installed for one run only: the dialog's run, a configured run and a
// job each install their own and put back the one installed before on every way out.
#pragma once

#include "RukHTCom.h"

namespace rukht {

class ScopedProgressCallback {
  public:
    explicit ScopedProgressCallback(ProgressCallback callback);
    ~ScopedProgressCallback();
    ScopedProgressCallback(const ScopedProgressCallback &) = delete;
    ScopedProgressCallback &operator=(const ScopedProgressCallback &) = delete;

    // The callback installed before this one.
    ProgressCallback previous() const { return previous_; }

  private:
    ProgressCallback previous_;
};

}  // namespace rukht
