// Process attach of the shared library: the status block and the default paths are set up
// before the host's first call.
#include "platform/library_attach.h"

#include "protocol/ht_status.h"

namespace rukht {

void AttachLibrary() { AttachProcess(); }

}  // namespace rukht
