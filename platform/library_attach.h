// The library's work when a process loads it, run by the platform's load hook
// (posix_library_attach.cpp, win32_library_attach.cpp) before the host's first call: the
// status block and the default paths set up (protocol/ht_status.cpp).
#pragma once

namespace rukht {

void AttachLibrary();

}  // namespace rukht
