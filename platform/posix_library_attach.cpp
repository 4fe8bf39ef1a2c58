// The load hook on POSIX: a constructor of the shared object.
#if !defined(_WIN32)
#include "platform/library_attach.h"

namespace {
__attribute__((constructor)) void OnLoad() { rukht::AttachLibrary(); }
}  // namespace
#endif
