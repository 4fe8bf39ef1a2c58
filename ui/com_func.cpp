// The exported dialog call. No windowing back end is built yet, so the dialog cannot start: the
// call returns -1 at once and leaves the host's record as it was.
#include "RukHTCom.h"

extern "C" RUKHT_API int32_t RUKHT_CALL RukHTComFunc(ComSetting *setting) {
    (void)setting;
    return -1;
}
