// RukHTLastOsError: the operating system's reason for the last failed opening, for hosts.
#include "RukHTCom.h"
#include "platform/os_error.h"

extern "C" RUKHT_API int32_t RUKHT_CALL RukHTLastOsError(char *text, int32_t size) {
    return rukht::LastOsError(text, size);
}
