// Installing a progress callback for the life of an object.
#include "jobs/scoped_progress_callback.h"

#include "protocol/ht_status.h"

namespace rukht {

ScopedProgressCallback::ScopedProgressCallback(ProgressCallback callback) : previous_(Status().callback) {
    SetProgressCallback(callback);
}

ScopedProgressCallback::~ScopedProgressCallback() { SetProgressCallback(previous_); }

}  // namespace rukht
