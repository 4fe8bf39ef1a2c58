// The library's version, as the build names it.
#include "RukHTCom.h"

extern "C" RUKHT_API const char *RUKHT_CALL RukHTVersion(void) { return RUKHT_VERSION_TEXT; }
